/*
 * Writes a package's ".ker" entry over a target stream in place, found with the store preference
 * given. Without that entry it adds one log line and returns the target untouched.
 */
#include "formats/patch/patch_files.h"

#include "common/cp1251.h"

namespace glossarion {

Stream& ReplaceFromPackage(const TInstaller& package, Stream& target, std::string_view name,
                           int store, std::vector<std::string>& log) {
    std::string fileName(name);
    int index = FindEntry(package, fileName + ".ker", store);
    if (index < 0) {
        log.push_back(Utf8ToCp1251("В пакете перевода нет файла ") + fileName +
                      Utf8ToCp1251(".ker; файл оставлен без изменений."));
        return target;
    }
    std::span<const uint8_t> bytes = EntryBytes(package, index);
    target.Seek(0, SeekOrigin::Begin);
    // Truncating to 0 drops the old bytes that a shorter entry would otherwise leave past its end.
    target.SetSize(0);
    target.Write(bytes.data(), bytes.size());
    return target;
}

}  // namespace glossarion
