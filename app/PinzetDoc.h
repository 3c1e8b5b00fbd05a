#pragma once

#include <QString>
#include <span>

#include "view/CommandTarget.h"

// The document: only a name and a path; it holds no data of its own, so it is never modified.
class CPinzetDoc : public CommandTarget {
public:
    CPinzetDoc() = default;
    virtual ~CPinzetDoc() = default;

    // A new, empty document: no path, the untitled name.
    bool OnNewDocument();
    // Opening reads nothing; it only checks that the file can be read, and says why not.
    bool OnOpenDocument(const QString& path);
    // Writes the empty file; replaceExisting only when the user agreed to replace it.
    bool OnSaveDocument(const QString& path, bool replaceExisting);

    // The framework's name for a document that has never been saved.
    static QString UntitledName();
    QString GetTitle() const { return m_title.isEmpty() ? UntitledName() : m_title; }
    QString GetPathName() const { return m_path; }
    // Takes path as the document's file: its name becomes the title, and the path goes to the
    // recent-file list.
    void SetPathName(const QString& path, bool addToRecentFiles = true);
    bool IsModified() const { return false; }

    // File > Save and Save As.
    void OnFileSave();
    void OnFileSaveAs();
    // Saves under pathName, or asks for a name when it is empty; false when nothing was saved.
    bool DoSave(const QString& pathName);
    bool DoFileSave();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

private:
    static std::span<const CommandEntry<CPinzetDoc>> Commands();
    // Asks for a new name until the user picks a free one, agrees to replace, or cancels.
    QString PromptSaveName(bool* replaceExisting) const;

    QString m_path;
    QString m_title;
};
