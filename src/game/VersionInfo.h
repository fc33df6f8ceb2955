// VersionInfo: the update server's version file: the newest app version, the forced-upgrade
// version and the bundle build number.
#pragma once

#include <string>
#include <string_view>

// The version file is a JSON object with the string members "NewAppVersion" and
// "ForceUpgradeAppVersion" (dotted versions, see DottedVersion) and "AppBundleVersion" (a decimal
// integer); other members are ignored.
class VersionInfo
{
public:
    VersionInfo() = default;
    VersionInfo(std::string newAppVersion, std::string forceUpgradeAppVersion, std::string appBundleVersion)
        : NewAppVersion(std::move(newAppVersion)),
          ForceUpgradeAppVersion(std::move(forceUpgradeAppVersion)),
          AppBundleVersion(std::move(appBundleVersion))
    {
    }

    // The largest version file read; a bigger body is refused.
    static constexpr size_t kMaxBytes = 64 * 1024;

    // Reads and checks a version file before any of its texts is used. Throws FormatException with
    // the reason: not a JSON object, a member missing or not a string, a version that is not
    // dotted digits, a bundle version that is not a decimal int.
    static VersionInfo Parse(std::string_view json);

    // AppBundleVersion as an int; FormatException when it is not one.
    int AppBundleVersionNumber() const;

    std::string NewAppVersion;
    std::string ForceUpgradeAppVersion;
    std::string AppBundleVersion;
};
