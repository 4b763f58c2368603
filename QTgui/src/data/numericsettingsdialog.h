// The column type conversion dialog: the metadata frame alone, asking whether a conversion
// overwrites the column or writes a new one. Not the code the conversion becomes.
#pragma once

#include "data/metadatasettingsdialog.h"

class NumericSettingsDialog : public AbstractMetadataSettingsDialog<NumericSettingsDialog>
{
    Q_OBJECT
public:
    explicit NumericSettingsDialog(QWidget* parent = nullptr);
    QLayout* createBodyLayout() { return nullptr; }
};
