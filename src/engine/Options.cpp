/*
 * Keeps the options in insertion order, keyed by the decimal text of their ID. A lookup that
 * misses returns a newly made NoClass placeholder rather than null. The current option and element
 * are function-local statics, and ResetEntityRecords resets them.
 */
#include "engine/Options.h"

namespace sx {

bool OptionListClass::Add(const OptionPtr& item, int before, int after)
{
    if (!item || IsInList(item->ID))
        return false;
    // A valid before wins over after. With before=2 the item becomes the second; with after=2 it
    // becomes the third; any position out of range appends.
    if (before >= 1 && before <= items_.size())
        items_.insert(before - 1, item);
    else if (after >= 1 && after <= items_.size())
        items_.insert(after, item);
    else
        items_.append(item);
    return true;
}

bool OptionListClass::IsInList(const QString& key) const
{
    for (const auto& o : items_)
        if (QString::number(o->ID) == key)
            return true;
    return false;
}

namespace {
OptionPtr MakeNoClass()
{
    auto o = std::make_shared<OptionClass>();
    o->IsNoClass = true;
    o->ID = 0;
    return o;
}
} // namespace

OptionPtr OptionListClass::item(const QString& key) const
{
    for (const auto& o : items_)
        if (QString::number(o->ID) == key)
            return o;
    // Each miss makes a new placeholder, so changes made to it are not kept.
    return MakeNoClass();
}

OptionPtr OptionListClass::item(int index) const
{
    if (index >= 1 && index <= items_.size())
        return items_[index - 1];
    return MakeNoClass();
}

bool OptionListClass::IsButtonAndCompleted(int32_t buttonId) const
{
    // The first option with that ButtonID decides the result, even if it is not completed.
    for (const auto& o : items_)
        if (o->ButtonID == buttonId)
            return o->Completed;
    return false;
}

OptionListClass& OptionList()
{
    static OptionListClass list;
    return list;
}

OptionPtr& CurrentOption()
{
    static OptionPtr current = MakeNoClass();
    return current;
}

ElementClass& CurrentElement()
{
    static ElementClass element;
    return element;
}

void ResetEntityRecords()
{
    OptionList().Clear();
    CurrentOption() = MakeNoClass();
    CurrentElement() = ElementClass{};
}

} // namespace sx
