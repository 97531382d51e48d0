/*
 * Builds variable values through three factories and converts them on demand. A Bool shares
 * number_ with Number, holding -1 for true and 0 for false, so toNumber hands it back unchanged
 * and toText turns it back into a truth text.
 */
#include "vars/VarValue.h"

#include "platform/Convert.h"

namespace sx {

VarValue VarValue::Number(double v)
{
    VarValue r;
    r.kind_ = Kind::Number;
    r.number_ = v;
    return r;
}

VarValue VarValue::Text(const QString& t)
{
    VarValue r;
    r.kind_ = Kind::Text;
    r.text_ = t;
    return r;
}

VarValue VarValue::Boolean(bool b)
{
    VarValue r;
    r.kind_ = Kind::Bool;
    r.number_ = b ? -1.0 : 0.0;
    return r;
}

QString VarValue::toText() const
{
    switch (kind_) {
    case Kind::Empty: return QString();
    case Kind::Number: return NumberText(number_);
    case Kind::Text: return text_;
    case Kind::Bool: return BoolText(number_ != 0.0);
    }
    return QString();
}

double VarValue::toNumber() const
{
    switch (kind_) {
    case Kind::Empty: return 0.0;
    case Kind::Number:
    case Kind::Bool: return number_;
    case Kind::Text: return CDbl(text_);
    }
    return 0.0;
}

bool VarValue::operator==(const VarValue& o) const
{
    // All three fields are compared whatever the kind, so a Number and a Bool both holding -1
    // still differ.
    return kind_ == o.kind_ && number_ == o.number_ && text_ == o.text_;
}

} // namespace sx
