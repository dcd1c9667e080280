#pragma once
// The message table: 91 UTF-16 texts built at start-up from their scrambled
// stored form. Messages, settings line names, server addresses and methods,
// and the names of the package's control files are entries of it.
#include <array>
#include <memory>
#include <string>

#include "common/message_table_size.h"

namespace glossarion {

using TMessage = std::array<std::u16string, kMessageCount>;

// Roles of the entries that the core names in code.
enum MessageIndex : size_t {
    kMsgInstalledPrefix = 0,
    kMsgDatePrefix = 1,
    kMsgIconPrefix = 2,
    kMsgSettingsFile = 3,
    kMsgSettingUser = 4,
    kMsgSettingPassword = 5,
    kMsgSettingHidePassword = 6,
    kMsgSettingKansai = 7,
    kMsgSettingDeck = 8,
    kMsgSettingStore = 9,
    kMsgSettingAppId = 10,
    kMsgSettingFilter = 11,
    kMsgPackagesFolder = 12,
    kMsgPart2Suffix = 13,
    kMsgFileListEntry = 14,
    kMsgAddedFileMarker = 15,
    kMsgAddedFileReplacement = 16,
    kMsgBackupSuffix = 17,
    kMsgCaptionPrefix = 18,
    kMsgSteamRunPrefix = 19,
    kMsgNoGameFolder = 21,
    kMsgChooseKansai1 = 22,
    kMsgChooseKansai2 = 23,
    kMsgJobStarts = 24,
    kMsgFileOperationFailed = 26,
    kMsgReadOnlyNotCleared = 27,
    kMsgNoBackup = 28,
    kMsgFinished = 29,
    kMsgDownloading = 31,
    kMsgNewerTranslation = 32,
    kMsgTranslationCurrent = 33,
    kMsgDownloadingProgram = 34,
    kMsgProgramCurrent = 35,
    kMsgUpdateFile = 36,
    kMsgUpdateAddress = 37,
    kMsgNewProgramFile = 38,
    kMsgUpdateTooShort = 39,
    kMsgUpdateBadProperties = 40,
    kMsgHomepage2 = 42,
    kMsgHomepageSteam = 43,
    kMsgHomepage1 = 44,
    kMsgUpdateDataError = 45,
    kMsgInfoSubFolderPrefix = 49,
    kMsgShellVerb = 50,
    kMsgDonatePage = 51,
    kMsgLoginBeforeUser = 52,
    kMsgLoginBeforePassword = 53,
    kMsgLoginBeforeAppId = 54,
    kMsgLoginContentType = 55,
    kMsgLoginMethod = 56,
    kMsgLoginAddress = 57,
    kMsgSizeMethod = 58,
    kMsgLengthHeader = 59,
    kMsgAccessRefused = 60,
    kMsgNoAnswer1 = 61,
    kMsgNoAnswer2 = 62,
    kMsgPackagesFolderFailed = 63,
    kMsgDownloadAddressPrefix = 64,
    kMsgDownloadAddressSuffix = 65,
    kMsgPart1Suffix = 66,
    kMsgInstallNotice = 67,
    kMsgInfoRequiredSpace = 68,
    kMsgInfoEngineKind = 69,
    kMsgInfoTextGeneration = 70,
    kMsgInfoTextOption = 71,
    kMsgGameFileMissing = 72,
    kMsgNotEnoughSpace = 73,
    kMsgInfoExecutable = 74,
    kMsgInfoSteamSize = 75,
    kMsgInfoGogSize = 76,
    kMsgWrongSteamVersion = 77,
    kMsgWrongGogVersion = 78,
    kMsgProcessingStarts = 79,
    kMsgAlreadyExists = 80,
    kMsgTemporarySuffix = 82,
    kMsgInfoDate = 85,
    kMsgInstallFailed = 86,
    kMsgPackageMissing = 87,
    kMsgLoginNoAnswer = 88,
    kMsgInfoEntry = 89,
    kMsgDownloadMethod = 90,
};

// Builds the table from the stored texts: entry i is unscrambled with key
// i + 1 and mapped byte by byte through Windows-1251 (0x98 gives 0).
std::shared_ptr<const TMessage> BuildMessageTable();

// The entry as Windows-1251 bytes, for names, addresses and requests.
std::string MessageBytes(const TMessage& messages, size_t index);

// The base address of the translation server that the stored addresses use.
inline constexpr const char* kDefaultServerUrl = GLOSSARION_SERVER_URL;

// A copy of the table whose server addresses point at another server
// (for the command-line tool's --server option and the tests).
std::shared_ptr<const TMessage> WithServer(const TMessage& messages, const std::string& serverUrl);

}  // namespace glossarion
