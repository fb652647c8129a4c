#pragma once

#include "platform/date_time.h"

#include <QString>

#include <concepts>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTimeEdit;
class QWidget;

/// Binds the controls of a settings window to the fields of the settings records, so that every field is named once:
/// Load shows each field in its control, Save writes each control back into its field. A window that reads its
/// settings when shown and writes them back on OK calls Load in its show and Save once its checks passed.
///
/// The fields are references into the records (Instance<TAutomatedMessages>().SendWelcomeMessage, for instance);
/// the bindings must not outlive them. A control whose value needs more than a plain copy (a unit choice, a value
/// kept in another form) is bound with a getter and a setter.
class OptionBindings {
public:
    void Bind(QCheckBox* box, bool& field);
    /// A box that says the opposite of its field ("Show ..." over a "Hide..." setting).
    void BindInverted(QCheckBox* box, bool& field);
    void Bind(QLineEdit* edit, QString& field);
    void Bind(QPlainTextEdit* edit, QString& field);
    /// The chosen item's text; a text that no item has is put in the edit of an editable combo, else nothing is
    /// chosen.
    void BindText(QComboBox* combo, QString& field);
    void Bind(QTimeEdit* edit, DateTime& field);
    void Bind(QDoubleSpinBox* spin, double& field);

    template <std::integral T>
    void Bind(QSpinBox* spin, T& field)
    {
        BindNumber(
            spin, [&field] { return int(field); }, [&field](int value) { field = T(value); });
    }
    /// The item index; an index outside the list chooses nothing and is written back unchanged.
    template <std::integral T>
    void Bind(QComboBox* combo, T& field)
    {
        BindIndex(
            combo, [&field] { return int(field); }, [&field](int value) { field = T(value); });
    }
    /// The index of the checked button of a group of radio buttons; none checked writes the field back unchanged.
    template <std::integral T>
    void Bind(std::initializer_list<QAbstractButton*> radios, T& field)
    {
        BindChoice(
            radios, [&field] { return int(field); }, [&field](int value) { field = T(value); });
    }
    /// A combo whose items carry their stored values as item data (a code table that is not in index order).
    template <std::integral T>
    void BindData(QComboBox* combo, T& field)
    {
        BindItemData(
            combo, [&field] { return int(field); }, [&field](int value) { field = T(value); });
    }

    /// Any control, with its own load and save.
    void Bind(std::function<void()> load, std::function<void()> save);

    void BindNumber(QSpinBox* spin, std::function<int()> get, std::function<void(int)> set);
    void BindIndex(QComboBox* combo, std::function<int()> get, std::function<void(int)> set);
    void BindChoice(std::initializer_list<QAbstractButton*> radios, std::function<int()> get,
                    std::function<void(int)> set);
    void BindItemData(QComboBox* combo, std::function<int()> get, std::function<void(int)> set);
    void BindFlag(QAbstractButton* box, std::function<bool()> get, std::function<void(bool)> set);
    void BindText(QLineEdit* edit, std::function<QString()> get, std::function<void(QString)> set);

    /// Every field into its control, in the order of binding.
    void Load() const;
    /// Every control into its field, in the order of binding.
    void Save() const;
    int Count() const { return int(m_bindings.size()); }

private:
    struct Binding {
        std::function<void()> Load;
        std::function<void()> Save;
    };
    std::vector<Binding> m_bindings;
};
