#pragma once
// A variable's value as the lesson sees it: nothing yet, a number, a text or a truth
// value. Texts of values are what lessons display and compare: numbers in the
// platform's notation (NumberText), truth values as "True" / "False".
#include <QString>

namespace sx {

class VarValue {
public:
    enum class Kind { Empty, Number, Text, Bool };

    VarValue() = default;
    static VarValue Number(double v);
    static VarValue Text(const QString& t);
    static VarValue Boolean(bool b);

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }

    // The value as text: "" for nothing, NumberText for numbers, "True"/"False".
    QString toText() const;
    // The value as a number: 0 for nothing, -1/0 for truth values, a text that must be a
    // number as a whole (SxError ErrTypeMismatch otherwise).
    double toNumber() const;

    bool operator==(const VarValue& o) const;

private:
    Kind kind_ = Kind::Empty;
    double number_ = 0;
    QString text_;
};

} // namespace sx
