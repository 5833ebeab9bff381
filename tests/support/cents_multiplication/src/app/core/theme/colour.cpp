// Colour math multiplies by 100 and is no amount.
double luminance(double r, double g, double b) { return (0.21 * r + 0.72 * g + 0.07 * b) * 100; }
