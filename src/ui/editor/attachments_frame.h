#pragma once
// The list of a message's attachments under its text: files, paths with personalization fields, and the inline
// pictures of an HTML message.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class TfraAttachment : public QWidget {
public:
    explicit TfraAttachment(QWidget* parent = nullptr);
    ~TfraAttachment() override;

    /// Called before an entry is added; setting accept to false keeps it out.
    using AddCheck = std::function<void(TfraAttachment& frame, const QString& entry, bool& accept)>;
    using Notify = std::function<void(TfraAttachment& frame)>;

    void Initialize(bool readOnly, bool autoHide, AddCheck onAttachmentAdd = {}, Notify onChange = {});
    /// Called when auto-hide showed or hid the frame.
    Notify OnVisibleChange;

    const QStringList& GetAttachments() const;
    void AddAttachment(const QString& entry, bool update = true);
    void LoadFromList(const QStringList& entries, bool skipInline);
    /// The lines of a stored field, as a sending task keeps them.
    void LoadFromField(const QString& field, bool skipInline);
    void Clear();
    void AttachFile();
    void AddPersonalizedAttachment();
    bool IsReadOnly() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
