#pragma once

#include <QString>

#include "app/CommandTarget.h"

// The document: only a name and a path; it holds no data of its own.
class CPinzetDoc : public CommandTarget {
public:
    CPinzetDoc() = default;
    virtual ~CPinzetDoc() = default;

    bool OnNewDocument();
    // The framework's name for a document that has never been saved.
    static QString UntitledName() { return QStringLiteral("無題"); }
    QString GetTitle() const { return m_title.isEmpty() ? UntitledName() : m_title; }
    QString GetPathName() const { return m_path; }
    void SetPathName(const QString& path);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

private:
    QString m_path;
    QString m_title;
};
