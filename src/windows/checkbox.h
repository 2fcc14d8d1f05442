#pragma once

#include <QCheckBox>

// A check box whose value is 0 unchecked, 1 checked or 2 grayed. Code may
// give it any of the three; the user's click only checks or unchecks it, so
// a grayed box becomes checked.
class CheckBox : public QCheckBox
{
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;

    int value() const
    {
        switch (checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            break;
        }
        return 2;
    }

    // Values other than 0, 1 and 2 are not check box values; callers decide.
    void setValue(int value)
    {
        Q_ASSERT(value >= 0 && value <= 2);
        setCheckState(value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
    }

protected:
    void nextCheckState() override
    {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};
