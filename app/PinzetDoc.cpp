#include "app/PinzetDoc.h"

#include <QFileInfo>

bool CPinzetDoc::OnNewDocument() {
    m_path.clear();
    m_title.clear();
    return true;
}

void CPinzetDoc::SetPathName(const QString& path) {
    m_path = path;
    m_title = QFileInfo(path).fileName();
}

bool CPinzetDoc::OnCommand(int) { return false; }

bool CPinzetDoc::OnUpdateCommand(int, CommandState&) { return false; }
