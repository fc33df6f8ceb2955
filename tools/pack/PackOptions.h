// PackOptions: the command line of kestrel-pack.
#pragma once

#include "kestrel/framework/core/CommandLine.h"
#include "pack/Packer.h"

namespace Pack
{

// Parse throws std::invalid_argument with a message for the user.
struct PackOptions
{
    PackRequest request;
    bool quiet = false;
    // Help and Version: print, don't pack.
    VEX::Kestrel::Core::CommandLine::Outcome outcome = VEX::Kestrel::Core::CommandLine::Outcome::Run;

    static PackOptions Parse(int argc, const char* const* argv);
    static const char* Usage();
};

}  // namespace Pack
