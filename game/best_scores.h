// The best-score file hs.dat as bytes: three records, best row first, each a name of up to 10 bytes
// with a closing 0 and then the score as a little-endian signed 32-bit integer; no header, no padding.
// Three names of 10 bytes make the longest image, 45 bytes.
//
// The file comes from outside, so the reader trusts nothing in it: it parses only the bytes that were
// read, takes a row only when the whole record lies inside them, and cuts long names to 10 bytes. The
// writer replaces the file in one step, so a failed or interrupted save leaves the old file as it was.
//
// Works on a table of three names and three scores (the score display holds it); uses the kernel's
// file calls. Needs no device.
#pragma once

#include <string>

#include "vq/vq.h"

constexpr int kBestScoreRows = 3;
constexpr int kBestNameMax = 10;       // bytes of a name in the file, its 0 not counted
constexpr int kBestScoreFileMax = 50;  // bytes read from the file; the size of every image buffer

// Parses the first `count` bytes of `bytes` into the rows, best first. A row is taken only when its
// name's 0 and its four score bytes lie inside them; the first row that does not fit ends the parse and
// it and the rows after it keep what they held. A longer name keeps its first 10 bytes and the parse
// goes on after its 0. Returns the number of rows taken.
int ReadBestScores(const vq::u8* bytes, int count, std::string names[kBestScoreRows],
                   vq::i32 scores[kBestScoreRows]);

// Writes the three rows into `bytes` (room for kBestScoreFileMax), each name cut to 10 bytes and at its
// first 0, and returns the image's length, 15 to 45.
int WriteBestScores(const std::string names[kBestScoreRows], const vq::i32 scores[kBestScoreRows], vq::u8* bytes);

// Reads up to kBestScoreFileMax bytes of the file `name` into `buffer` (zeroed first) and returns how many
// were read: 0 when the file is missing, cannot be opened or cannot be read.
int ReadBestScoreFile(const char* name, vq::u8 buffer[kBestScoreFileMax]);

// Writes `length` bytes to `name` + ".tmp", checks that all of them were written, flushes and closes it,
// then renames it over `name`. On any failure the temporary file is removed and `name` keeps its old
// contents. Returns whether `name` now holds the bytes.
bool WriteBestScoreFile(const char* name, const vq::u8* bytes, int length);
