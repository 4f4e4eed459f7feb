// Reading text lines from files and trimming them.
#pragma once

#include <cstdio>

// Reads one line of at most size - 1 bytes into the buffer, taking a CR LF
// pair as one line feed as a text-mode read would. Unless keepNewline is set
// the line is cut at its line feed. 0 at end of file (or with no room for a
// byte), else 1.
int ReadTextLine(std::FILE* file, char* buffer, int size, int keepNewline);

// Removes leading and trailing spaces (not tabs) in place.
void TrimBlanks(char* text);

// 0 when the low seven bits of the code are NAK (0x15) or a space, else 1.
int IsNotSpaceOrNak(int code);

// Cuts the line end of a text read into a buffer of length + 1 bytes; a text
// ending in neither CR nor LF is joined (up to twice) with the piece stored
// behind its terminator by a 0x14 byte. Returns how many joins were made.
int TrimTextLineEnd(char* text, int length);
