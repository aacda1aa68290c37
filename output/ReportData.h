#pragma once

#include "ReportDataset.h"
#include "ReportTemplateStore.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace Quellon {

// What the program hands a report: its datasets by name and the texts it
// sets (such as "MemoDate", the period a statistics printout covers). A
// template reads nothing else.
class ReportData
{
public:
    void add(std::shared_ptr<ReportDataset> dataset) { m_datasets.push_back(std::move(dataset)); }
    // By name, without regard to letter case; null when not given.
    ReportDataset *dataset(const QString &name) const
    {
        for (const auto &d : m_datasets) {
            if (d->name().compare(name, Qt::CaseInsensitive) == 0)
                return d.get();
        }
        return nullptr;
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto &d : m_datasets)
            out << d->name();
        return out;
    }
    // The main dataset of a template that names none for its master band
    // (the statistics windows make their result list the report's main one).
    void setMainDataset(const QString &name) { m_main = name; }
    QString mainDataset() const { return m_main; }

    // "[Name]" in a text, and the text of an item named Name, become this
    // text (names without regard to letter case).
    void setText(const QString &name, const QString &text) { m_texts.insert(name.toLower(), text); }
    bool hasText(const QString &name) const { return m_texts.contains(name.toLower()); }
    QString text(const QString &name) const { return m_texts.value(name.toLower()); }
    // Where the report's template is read from and the designer saves it:
    // the office's place for the database the data come from.
    void setTemplates(const ReportTemplateStore &store) { m_templates = store; }
    const ReportTemplateStore &templates() const { return m_templates; }

private:
    std::vector<std::shared_ptr<ReportDataset>> m_datasets;
    QHash<QString, QString> m_texts;
    QString m_main;
    ReportTemplateStore m_templates;
};

} // namespace Quellon
