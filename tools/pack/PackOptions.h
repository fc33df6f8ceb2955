// PackOptions: the command line of kestrel-pack.
#pragma once

#include "pack/Packer.h"

namespace Pack
{

// Parse throws std::invalid_argument with a message for the user.
struct PackOptions
{
    PackRequest request;
    bool quiet = false;
    bool help = false;

    static PackOptions Parse(int argc, const char* const* argv);
    static const char* Usage();
};

}  // namespace Pack
