#pragma once
// Text handling for documents written in ISO-8859-1: conversion from the UTF-8 of the
// requests, cuts by characters, and escaping for XML text and attributes.
#include <string>
#include <string_view>

namespace taxsign {

// UTF-8 to ISO-8859-1. A character outside Latin-1, a control character or broken UTF-8
// fails with a text that names `field`.
std::string toLatin1(std::string_view utf8, const std::string& field);

// ISO-8859-1 to UTF-8 (always possible).
std::string latin1ToUtf8(std::string_view latin1);

// True when `bytes` is well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// The first `maxChars` characters of a Latin-1 text (one byte is one character).
std::string cutChars(const std::string& latin1, std::size_t maxChars);

// Escapes &, < and > (and " when `attribute`) for XML.
std::string xmlEscape(std::string_view text, bool attribute = false);

// Request text to document text: converted, then cut to `maxChars` characters, then escaped.
std::string xmlText(std::string_view utf8, const std::string& field, std::size_t maxChars);

}  // namespace taxsign
