#include "ui/options/option_bindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>

#include <utility>

void OptionBindings::Bind(std::function<void()> load, std::function<void()> save)
{
    m_bindings.push_back({std::move(load), std::move(save)});
}

void OptionBindings::Bind(QCheckBox* box, bool& field)
{
    BindFlag(
        box, [&field] { return field; }, [&field](bool value) { field = value; });
}

void OptionBindings::BindInverted(QCheckBox* box, bool& field)
{
    BindFlag(
        box, [&field] { return !field; }, [&field](bool value) { field = !value; });
}

void OptionBindings::BindFlag(QAbstractButton* box, std::function<bool()> get, std::function<void(bool)> set)
{
    Bind([box, get] { box->setChecked(get()); }, [box, set] { set(box->isChecked()); });
}

void OptionBindings::Bind(QLineEdit* edit, QString& field)
{
    BindText(
        edit, [&field] { return field; }, [&field](QString value) { field = std::move(value); });
}

void OptionBindings::BindText(QLineEdit* edit, std::function<QString()> get, std::function<void(QString)> set)
{
    Bind([edit, get] { edit->setText(get()); }, [edit, set] { set(edit->text()); });
}

void OptionBindings::Bind(QPlainTextEdit* edit, QString& field)
{
    Bind([edit, &field] { edit->setPlainText(field); }, [edit, &field] { field = edit->toPlainText(); });
}

void OptionBindings::BindText(QComboBox* combo, QString& field)
{
    Bind(
        [combo, &field] {
            const int index = combo->findText(field);
            combo->setCurrentIndex(index);
            if (index < 0 && combo->isEditable())
                combo->setEditText(field);
        },
        [combo, &field] {
            if (combo->isEditable())
                field = combo->currentText();
            else if (combo->currentIndex() >= 0)
                field = combo->currentText();
        });
}

void OptionBindings::Bind(QTimeEdit* edit, DateTime& field)
{
    // Only the time of day is edited; the date part of the field stays as it was.
    Bind([edit, &field] { edit->setTime(field.Time()); },
         [edit, &field] { field = DateTime(field.Date(), edit->time()); });
}

void OptionBindings::Bind(QDoubleSpinBox* spin, double& field)
{
    Bind([spin, &field] { spin->setValue(field); }, [spin, &field] { field = spin->value(); });
}

void OptionBindings::BindNumber(QSpinBox* spin, std::function<int()> get, std::function<void(int)> set)
{
    Bind([spin, get] { spin->setValue(get()); }, [spin, set] { set(spin->value()); });
}

void OptionBindings::BindIndex(QComboBox* combo, std::function<int()> get, std::function<void(int)> set)
{
    Bind(
        [combo, get] {
            const int index = get();
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        },
        [combo, set] {
            if (combo->currentIndex() >= 0)
                set(combo->currentIndex());
        });
}

void OptionBindings::BindItemData(QComboBox* combo, std::function<int()> get, std::function<void(int)> set)
{
    Bind([combo, get] { combo->setCurrentIndex(combo->findData(get())); },
         [combo, set] {
             if (combo->currentIndex() >= 0)
                 set(combo->currentData().toInt());
         });
}

void OptionBindings::BindChoice(std::initializer_list<QAbstractButton*> radios, std::function<int()> get,
                                std::function<void(int)> set)
{
    std::vector<QAbstractButton*> buttons(radios);
    Bind(
        [buttons, get] {
            const int chosen = get();
            for (int i = 0; i < int(buttons.size()); ++i)
                buttons[size_t(i)]->setChecked(i == chosen);
        },
        [buttons, set] {
            for (int i = 0; i < int(buttons.size()); ++i)
                if (buttons[size_t(i)]->isChecked())
                    return set(i);
        });
}

void OptionBindings::Load() const
{
    for (const Binding& binding : m_bindings)
        binding.Load();
}

void OptionBindings::Save() const
{
    for (const Binding& binding : m_bindings)
        binding.Save();
}
