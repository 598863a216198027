#include "shell/desktop/load_progress.h"

namespace orbelwick {

unsigned LoadProgress::started()
{
    m_pending = true;
    return ++m_number;
}

void LoadProgress::ended()
{
    m_pending = false;
    m_visible = false;
}

bool LoadProgress::due(unsigned number)
{
    // A timer of a navigation that has been replaced since is stale.
    if (m_pending && number == m_number)
        m_visible = true;
    return m_visible;
}

}
