#pragma once
// Packages and streams for the patch tests, built in memory.
#include <memory>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/memory_stream.h"
#include "packages/KestrelInstaller.h"

namespace glossarion::patch_test {

inline std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline TInstaller MakePackage(const std::vector<PackageFile>& files) {
    return ParsePackageBody(BuildPackageBody(0, files), "test package");
}

inline std::unique_ptr<Stream> Source(std::vector<uint8_t> bytes) {
    return std::make_unique<MemoryStream>(std::move(bytes));
}

// Everything in stream, which must be at position 0.
inline std::vector<uint8_t> Contents(Stream& stream) {
    EXPECT_EQ(stream.Position(), 0u);
    return stream.ReadBytes(stream.Size());
}

}  // namespace glossarion::patch_test
