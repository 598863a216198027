// Placeholder until this subcommand lands.
#include "tools/inspect/subcommands.h"

#include <cstdio>

namespace orbelwick::inspect {

int config(Args) { std::fputs("orbelwick-inspect: not available yet\n", stderr); return 2; }
int window_description(Args) { std::fputs("orbelwick-inspect: not available yet\n", stderr); return 2; }

}
