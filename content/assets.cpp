#include "content/assets.h"

#include "content/brotli_decode.h"
#include "content/perfect_hash.h"

namespace orbelwick {

std::optional<std::vector<std::uint8_t>> Assets::get(std::string_view key) const
{
    AssetEntry const* entry = find_entry(m_table.assets, key);
    if (!entry)
        return std::nullopt;
    return brotli_decode(entry->value);
}

std::vector<PolicyHash> Assets::policy_hashes_for(std::string_view key) const
{
    std::vector<PolicyHash> hashes(m_table.shared_policy_hashes.begin(), m_table.shared_policy_hashes.end());
    if (PagePolicyEntry const* page = find_entry(m_table.page_policy_hashes, key))
        hashes.insert(hashes.end(), page->value.begin(), page->value.end());
    return hashes;
}

}
