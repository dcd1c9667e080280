#pragma once
// Yakuza-engine texts: the text codec that turns one line of a package text
// file (Windows-1251) into the bytes a game stores, message files, and the
// "pac_" data files that embed message files.
//
// Package line conventions: one line holds one game string; "{\n}" (or a
// CR LF pair) is a line break inside it; a line holding "{\utf}" carries the
// rest of its bytes already in the game's encoding.
//
// Two character schemes exist. Half-width (generation 1): a few wide
// letters take two glyph slots, written as two bytes; every other byte is
// kept. UTF-8 (generations 3 to 5): Windows-1251 byte b is sent as the
// UTF-8 of code point b, some wide letters as two code points.
//
// TextGeneration picks what a message file looks like: 1 and 5 use the
// first layout (message_file.h) with the half-width and the UTF-8 scheme,
// 3 and 4 the second layout with the UTF-8 scheme and their own function
// types. 0, 2 and anything above 5 have no line scheme.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"
#include "common/stream.h"
#include "packages/KestrelInstaller.h"

namespace glossarion {

// One function record of a message, 16 bytes: eight big-endian u16 fields.
struct MsgFunction {
    uint16_t type = 0;
    // Colour index (255 for a colour given as a list), pause length,
    // parenthesis side (0 opening, 1 closing), 1 for the end record.
    uint16_t value = 0;
    uint16_t field2 = 0;
    uint16_t position = 0;  // glyph position in the text
    uint16_t signValue = 0;
    uint16_t tagLength = 0;  // bytes of the tag in the text, brackets included
    uint16_t field6 = 0;
    uint16_t field7 = 0;

    bool operator==(const MsgFunction&) const = default;
};

// One parsed message line: the game bytes and the functions its markup
// asked for, in the order they were met. Tags that ask for no function
// leave no record.
struct MsgLine {
    std::string text;
    std::vector<MsgFunction> functions;
};

// Function types of one generation; kNoMsgFunction where the generation has
// no such function.
inline constexpr uint16_t kNoMsgFunction = 0xFFFF;
struct MsgFunctionTypes {
    uint16_t pause;
    uint16_t colour;
    uint16_t colourDefault;
    uint16_t sign;
    uint16_t parenthesis;
    uint16_t end;
    uint16_t literal;  // the record a "{L" element writes
};
// Generations 1 to 5; any other has no function at all.
MsgFunctionTypes MsgFunctionTypesFor(int generation);

// A plain string in the half-width scheme, NUL-terminated. "{\n}" and CR LF
// become CR LF; so does "|", which stands for a line break in game text. A
// line holding "{\utf}" loses that marker and keeps its other bytes.
std::string EncodeGameTextHalfWidth(std::string_view line);
// A plain string in the UTF-8 scheme, not terminated; "{$hh}" writes the
// byte hh. Line breaks as above; a "{\utf}" line gets a NUL at its end.
std::string EncodeGameTextUtf8(std::string_view line);

// Message lines with their markup: colour tags "<color:N>" and
// "<color:default>", sign tags "<sign:HEX>", pauses after ". ", ", ", "!"
// and "?", line breaks, a speaker prefix "{\name}: " (skipped), and for
// generations 3 and 4 "{$hh}", "{;}" and "{L:a;b;c;d;e;f;g|}".
// A colour that is not a decimal number, sign digits that are not
// hexadecimal, or a damaged "{L" element throw FormatError saying what and
// where (the caller adds which file and line).
MsgLine ParseMsgLineHalfWidth(std::string_view line);                     // generation 1
MsgLine ParseMsgLineUtf8(std::string_view line);                          // generation 5
MsgLine ParseMsgLineByGeneration(std::string_view line, int generation);  // 3 or 4

// Folds the functions of a parsed line into a message's own: the old
// pauses, colours, signs and parentheses go, the new ones are inserted by
// position, the records at the old end move to the new end, and (3 and 4) a
// "{L" record replaces every record of the literal type.
void MergeMsgFunctions(std::vector<MsgFunction>& current, const std::vector<MsgFunction>& fresh,
                       int generation);
// Inserts record after the last one whose position is not greater, keeping
// the last record (the end of text) last.
void InsertMsgFunction(std::vector<MsgFunction>& list, const MsgFunction& record);
// index must lie in the list; anything else throws std::out_of_range.
void DeleteMsgFunction(std::vector<MsgFunction>& list, size_t index);

// Rebuilds a message file with the lines of the package text file named
// packageName with its extension replaced by ".txt" (found with the GOG
// edition's preference, read with the substitutions applied). Without such
// a file, or with an empty one, the file keeps its own texts. The first
// layout serves generations 0, 1 and 5, the second 3 and 4. A text file for
// a generation without a line scheme is refused rather than blanking texts.
// Takes and releases source; returns the rebuilt file at position 0. A
// damaged file throws FormatError naming packageName; a text file with too
// few lines or a bad label line throws FormatError naming the text file.
std::unique_ptr<Stream> ImportMessageFile(const TInstaller& package, std::unique_ptr<Stream> source,
                                          std::string_view packageName, int textGeneration,
                                          bool gogVariant);
std::unique_ptr<Stream> ImportMessageFileByGeneration(const TInstaller& package,
                                                      std::unique_ptr<Stream> source,
                                                      std::string_view packageName,
                                                      int textGeneration, bool gogVariant);

// The entry of a "pac_" (or "pac_encount") data file at folder + fileName
// in the package's naming, with every embedded message block that has a
// text file imported (generations 3 and 4 in the second layout, any other
// in the first). Blocks move the nested bar. Takes and releases source;
// damaged tables throw FormatError naming the file.
std::unique_ptr<Stream> ImportPacFile(const TInstaller& package, std::unique_ptr<Stream> source,
                                      std::string_view folder, std::string_view fileName,
                                      ProgressBar& nestedBar, int textGeneration, bool gogVariant);
std::unique_ptr<Stream> ImportPacEncountFile(const TInstaller& package,
                                             std::unique_ptr<Stream> source,
                                             std::string_view folder, std::string_view fileName,
                                             ProgressBar& nestedBar, int textGeneration,
                                             bool gogVariant);

}  // namespace glossarion
