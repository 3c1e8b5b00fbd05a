// The view's side of analysis: contact markers and trails over the picture.
#include "playback/SimFrame.h"
#include "view/ContactOverlay.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

void CPinzetView::SetContactOverlay(std::unique_ptr<ContactOverlay> overlay) {
    m_pContacts = std::move(overlay);
    Invalidate();
}

void CPinzetView::DrawContacts() {
    if (!m_pContacts) return;
    const long long k = CurrentRecord();
    m_pContacts->Follow(k, g_simFrame, m_pReplay ? &m_pReplay->Cursor().Index() : nullptr);
    // Before the first record there is nothing to mark.
    if (k > 0) m_pContacts->Draw(g_simFrame);
}
