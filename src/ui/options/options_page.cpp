#include "ui/options/options_page.h"

OptionsPage::OptionsPage(OptionsDialogContext& context, OptionsPageIndex index)
    : m_context(context), m_index(index)
{
    setObjectName(QString("tabOptionsPage%1").arg(int(index)));
}

void OptionsPage::WriteBack(OptionsWriteBack /*piece*/)
{
    if (m_written)
        return;
    m_written = true;
    m_bindings.Save();
}

namespace {
// PENDING: an empty page until its own file builds it.
class PendingPage : public OptionsPage {
public:
    PendingPage(OptionsDialogContext& context, OptionsPageIndex index, QString caption, QString topic)
        : OptionsPage(context, index), m_caption(std::move(caption)), m_topic(std::move(topic))
    {
    }
    QString Caption() const override { return m_caption; }
    QString HelpTopic() const override { return m_topic; }

private:
    QString m_caption;
    QString m_topic;
};
}  // namespace

// PENDING
std::unique_ptr<OptionsPage> MakePendingPage(OptionsDialogContext& context, OptionsPageIndex index,
                                             const QString& caption, const QString& topic)
{
    return std::make_unique<PendingPage>(context, index, caption, topic);
}
