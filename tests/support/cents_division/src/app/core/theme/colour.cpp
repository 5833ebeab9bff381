// Colour math divides by 100 and is no amount.
double lightness(double y, double kWhiteY) { return y * kWhiteY / 100; }
