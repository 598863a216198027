// Placeholder until this subcommand lands.
#include "tools/inspect/subcommands.h"

#include <cstdio>

namespace orbelwick::inspect {

int serve(Args) { std::fputs("orbelwick-inspect: not available yet\n", stderr); return 2; }
int assets(Args) { std::fputs("orbelwick-inspect: not available yet\n", stderr); return 2; }

}
