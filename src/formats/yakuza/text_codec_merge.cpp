// A message keeps the function records the game put there (the end of text,
// records of kinds the markup cannot write); the markup of the translated
// line replaces the rest.
#include <optional>
#include <stdexcept>

#include "formats/yakuza/Text_Yakuza.h"

namespace glossarion {

namespace {

// The record types a line's markup rewrites.
bool IsMarkup(const MsgFunctionTypes& types, uint16_t type) {
    return type != kNoMsgFunction &&
           (type == types.pause || type == types.colour || type == types.colourDefault ||
            type == types.sign || type == types.parenthesis);
}

}  // namespace

void InsertMsgFunction(std::vector<MsgFunction>& list, const MsgFunction& record) {
    size_t index = list.empty() ? 0 : list.size() - 1;
    if (!list.empty() && record.position < list.front().position) {
        // Before every record: in front, so that positions stay in order.
        index = 0;
    }
    for (size_t j = 0; j + 1 < list.size(); ++j) {
        if (list[j].position <= record.position && list[j + 1].position > record.position) {
            index = j + 1;
            break;
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), record);
}

void DeleteMsgFunction(std::vector<MsgFunction>& list, size_t index) {
    if (index >= list.size()) {
        throw std::out_of_range("no function record " + std::to_string(index) + " in a list of " +
                                std::to_string(list.size()));
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

void MergeMsgFunctions(std::vector<MsgFunction>& current, const std::vector<MsgFunction>& fresh,
                       int generation) {
    const MsgFunctionTypes types = MsgFunctionTypesFor(generation);
    std::optional<uint16_t> oldEnd;
    for (size_t i = current.size(); i-- > 0;) {
        if (IsMarkup(types, current[i].type)) {
            DeleteMsgFunction(current, i);
        } else if (types.end != kNoMsgFunction && current[i].type == types.end) {
            oldEnd = current[i].position;
        }
    }

    // The records that sat at the old end move with it before the line's
    // records go in, so that a pause the line puts where the old text ended
    // stays where the line put it.
    std::optional<uint16_t> newEnd = oldEnd;
    for (const MsgFunction& record : fresh) {
        if (types.end != kNoMsgFunction && record.type == types.end) newEnd = record.position;
    }
    if (oldEnd && newEnd) {
        for (MsgFunction& record : current) {
            if (record.position == *oldEnd) record.position = *newEnd;
        }
    }

    const bool literals = generation == 3 || generation == 4;
    for (const MsgFunction& record : fresh) {
        if (IsMarkup(types, record.type)) {
            InsertMsgFunction(current, record);
        } else if (literals && record.type == types.literal) {
            for (MsgFunction& existing : current) {
                if (existing.type == types.literal) existing = record;
            }
        }
    }

    if (newEnd) {
        for (MsgFunction& record : current) {
            if (record.position > *newEnd) record.position = *newEnd;
        }
    }
}

}  // namespace glossarion
