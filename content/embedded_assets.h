// The asset table compiled into this program.
//
// Defined by exactly one generated library per program: orbelwick_start_page_assets for the
// program itself, or a test table built with orbelwick_add_asset_table() (content/CMakeLists.txt).
#pragma once

#include "content/asset_table.h"

namespace orbelwick {

AssetTable embedded_asset_table();

}
