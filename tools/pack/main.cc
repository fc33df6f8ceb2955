// kestrel-pack: packs a deployment source folder into an app package and an update-server folder.
#include <cstdio>
#include <exception>
#include <optional>

#include "pack/PackOptions.h"
#include "pack/Packer.h"

// Reads the options, runs the packer once and prints a summary of its result. Packing is finished
// before the first summary line appears, so that output means success. Exceptions thrown while
// packing become one line on stderr and exit code 1.
int main(int argc, char** argv)
{
    using Pack::PackOptions;
    PackOptions options;
    // The test is whether a code is present, not its value, so an exit code of 0 also ends the
    // program here.
    if (const std::optional<int> exitCode =
            VEX::Kestrel::Core::CommandLine::Start("kestrel-pack", argc, argv, options))
    {
        return *exitCode;
    }
    try
    {
        const Pack::PackResult result = Pack::Packer::Pack(options.request);
        if (!options.quiet)
        {
            // Counts the bundles that go into the app package, a subset of the total printed
            // beside it.
            size_t installer = 0;
            for (const Pack::PackedResource& resource : result.resources)
            {
                installer += resource.installer ? 1 : 0;
            }
            const char* key = result.keySource == Pack::PackResult::KeySource::Given ? "given by the source"
                              : result.keySource == Pack::PackResult::KeySource::Kept
                                  ? "kept from the last pack"
                                  : "generated";
            // The casts match %llu, since 64-bit integer types differ between platforms.
            std::printf("kestrel-pack: app package %s: %zu files, %llu bytes\n",
                        options.request.appOut.c_str(), result.appFiles,
                        static_cast<unsigned long long>(result.appBytes));
            std::printf(
                "kestrel-pack: update server %s: %zu files, %llu bytes, remote index %s/index_%u.dat\n",
                options.request.serverOut.c_str(), result.serverFiles,
                static_cast<unsigned long long>(result.serverBytes), result.remoteFolder.c_str(),
                result.remoteIndexCrc32);
            std::printf("kestrel-pack: %zu bundles (%zu in the app package), %zu scripts, script key %s\n",
                        result.resources.size(), installer, result.scripts, key);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "kestrel-pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
