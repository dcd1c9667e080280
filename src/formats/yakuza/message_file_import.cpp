// Message files rebuilt with the translator's lines. The package text file
// holds, in order, any number of label lines ("Lbl_<index>: <text>") and
// then one line per message, section by section; messages are matched to
// lines by order alone.
#include <charconv>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/memory_stream.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "formats/yakuza/message_file.h"
#include "formats/yakuza/par_walk.h"

namespace glossarion {

namespace {

using LineParserFunction = MsgLine (*)(std::string_view line, int generation);
using LabelEncoder = std::string (*)(std::string_view line);

// How one generation writes lines into one layout; parse is null where the
// generation has no line scheme for that layout.
struct LineScheme {
    // Null where the generation has no scheme for the layout; Import checks this before any line
    // is used.
    LineParserFunction parse;
    // The encoded label may end in a NUL, which ApplyLabels strips.
    LabelEncoder encodeLabel;
};

// The second layout has a scheme only for generations 3 and 4. The first layout has one only for 1
// (half-width) and 5 (UTF-8), so generation 0 gets none. The captureless lambdas drop the unused
// generation argument so that the single-scheme parsers convert to LineParserFunction.
LineScheme SchemeFor(MsgLayout layout, int generation) {
    if (layout == MsgLayout::Second) {
        if (generation == 3 || generation == 4) {
            return {ParseMsgLineByGeneration, EncodeGameTextUtf8};
        }
    } else if (generation == 1) {
        return {[](std::string_view line, int) { return ParseMsgLineHalfWidth(line); },
                EncodeGameTextHalfWidth};
    } else if (generation == 5) {
        return {[](std::string_view line, int) { return ParseMsgLineUtf8(line); },
                EncodeGameTextUtf8};
    }
    return {nullptr, nullptr};
}

// Holds the package text lines and a cursor, next_, that ApplyLabels and ApplyMessages share.
// ApplyLabels must run first: it moves next_ past the label lines, and ApplyMessages starts from
// there.
class TextFile {
public:
    TextFile(std::vector<std::string> lines, std::string name)
        : lines_(std::move(lines)), name_(std::move(name)) {}

    // Label lines come first; each replaces one label of the file.
    void ApplyLabels(MessageFile& file, LabelEncoder encode) {
        // A line containing "Lbl_" anywhere counts as a label line. The first line without it ends
        // the labels.
        for (; next_ < lines_.size() && lines_[next_].find("Lbl_") != std::string::npos; ++next_) {
            const std::string& line = lines_[next_];
            const size_t underscore = line.find('_');
            const size_t colon = line.find(':');
            if (colon == std::string::npos || colon < underscore) {
                Fail(next_, "a label line needs its number between \"_\" and \":\"");
            }
            // For "Lbl_12: Hello", underscore is 3 and colon is 6, so number is "12". The text
            // then starts two bytes after the ": " at 6, giving "Hello".
            const std::string_view number(line.data() + underscore + 1, colon - underscore - 1);
            size_t index = 0;
            const auto [end, error] =
                std::from_chars(number.data(), number.data() + number.size(), index);
            // An empty number, an overflowing one, or one with stray characters such as "3a" all
            // fail here.
            if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
                Fail(next_, "the label number \"" + Cp1251ToUtf8(number) + "\" is not decimal");
            }
            // Only existing labels can be replaced; a line cannot add one.
            if (index >= file.labels.size()) {
                Fail(next_, "label " + std::string(number) + " is outside the file's " +
                                std::to_string(file.labels.size()) + " labels");
            }
            const size_t text = line.find(": ");
            if (text == std::string::npos) Fail(next_, "a label line needs \": \" before its text");
            std::string label = encode(std::string_view(line).substr(text + 2));
            if (!label.empty() && label.back() == '\0') label.pop_back();
            file.labels[index] = std::move(label);
        }
    }

    void ApplyMessages(MessageFile& file, LineParserFunction parse, int generation) {
        size_t messages = 0;
        for (const MsgSection& section : file.sections) messages += section.messages.size();
        // next_ never exceeds the line count, so this subtraction cannot wrap. Extra lines after
        // the last message are ignored, while too few throw before any message text is replaced.
        if (lines_.size() - next_ < messages) {
            throw FormatError(Name() + " has " + std::to_string(lines_.size() - next_) +
                              " message lines after its labels, but the file has " +
                              std::to_string(messages) + " messages");
        }
        for (MsgSection& section : file.sections) {
            for (MsgMessage& message : section.messages) {
                MsgLine line;
                // Parser errors are rethrown with the text file's name and the 1-based line
                // number. Fail never returns, so line is always set after the try.
                try {
                    line = parse(lines_[next_], generation);
                } catch (const FormatError& error) {
                    Fail(next_, error.what());
                }
                ++next_;
                message.text = std::move(line.text);
                // A line that gives no text keeps the message's functions.
                if (!message.text.empty()) {
                    MergeMsgFunctions(message.functions, line.functions, generation);
                }
            }
        }
    }

    // When there are no lines, Import applies nothing and the file is rewritten with its own
    // texts.
    bool Empty() const { return lines_.empty(); }
    std::string Name() const { return Cp1251ToUtf8(name_); }

private:
    // Stored indices count from 0, so one is added to give the line number a reader of the text
    // file sees.
    [[noreturn]] void Fail(size_t line, const std::string& what) const {
        throw FormatError(Name() + ", line " + std::to_string(line + 1) + ": " + what);
    }

    std::vector<std::string> lines_;
    std::string name_;
    size_t next_ = 0;
};

// Reads the whole source, releases it, parses it, applies any lines, and lays out a fresh file.
// Even without a text file the result comes from WriteMessageFile with new offsets, not from the
// source bytes.
std::unique_ptr<Stream> Import(const TInstaller& package, std::unique_ptr<Stream> source,
                               std::string_view packageName, int generation, bool gogVariant,
                               MsgLayout layout) {
    const std::string context = Cp1251ToUtf8(packageName);
    source->Seek(0, SeekOrigin::Begin);
    const std::vector<uint8_t> bytes = source->ReadBytes(source->Size());
    source.reset();
    MessageFile file = ReadMessageFile(bytes, layout, generation, context);

    const std::string textName = ReplaceExtension(packageName, ".txt");
    // The GOG edition looks up its text file with the GOG store preference, every other edition
    // with Steam's.
    const int entry = FindEntry(package, textName, gogVariant ? kStoreGog : kStoreSteam);
    TextFile text(ReadEntryLines(package, entry, true), textName);
    if (!text.Empty()) {
        const LineScheme scheme = SchemeFor(layout, generation);
        // This check runs only when lines exist, so a generation without a scheme still passes
        // through files that have no text file.
        if (scheme.parse == nullptr) {
            // Without a line scheme every message would lose its text.
            throw FormatError(text.Name() + " cannot be applied to " + context +
                              ": text generation " + std::to_string(generation) +
                              " has no scheme for message texts in this layout");
        }
        text.ApplyLabels(file, scheme.encodeLabel);
        text.ApplyMessages(file, scheme.parse, generation);
    }
    return std::make_unique<MemoryStream>(WriteMessageFile(file, context));
}

}  // namespace

// First layout; ReadMessageFile ignores the generation for it.
std::unique_ptr<Stream> ImportMessageFile(const TInstaller& package, std::unique_ptr<Stream> source,
                                          std::string_view packageName, int textGeneration,
                                          bool gogVariant) {
    return Import(package, std::move(source), packageName, textGeneration, gogVariant,
                  MsgLayout::First);
}

// Second layout; ReadMessageFile accepts only generations 3 and 4 here.
std::unique_ptr<Stream> ImportMessageFileByGeneration(const TInstaller& package,
                                                      std::unique_ptr<Stream> source,
                                                      std::string_view packageName,
                                                      int textGeneration, bool gogVariant) {
    return Import(package, std::move(source), packageName, textGeneration, gogVariant,
                  MsgLayout::Second);
}

}  // namespace glossarion
