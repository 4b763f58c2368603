// The option dialogs: View Options, the custom colour map and the HPGL pen configuration. Each
// edits working copies and stores them only on OK. Not the save dialogs' option panels: frame.
#pragma once

#include <cstdint>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QLabel>

#include "printing.h"
#include "tkfsettings.h"

using TkfColourMap = uint16_t[TKF_COLOUR_MAP_SIZE];

// A combo box of the 16 palette colours by name.
QComboBox* tkfColourCombo(QWidget* parent);

class CCustClrMapDlg : public QDialog {
    Q_OBJECT
public:
    CCustClrMapDlg(TkfColourMap& map, QWidget* parent = nullptr);
    void accept() override;

    QComboBox *convertColour, *toColour;
    QPushButton* set;

private:
    TkfColourMap& target_;
    uint16_t working_[TKF_COLOUR_MAP_SIZE];
};

class CDlgClr : public QDialog {
    Q_OBJECT
public:
    CDlgClr(TkfSettings& settings, const PrinterCaps& caps, QWidget* parent = nullptr);
    void accept() override;
    const uint16_t* workingMap() const { return map_; }

    QRadioButton *white, *black, *fileColour;
    QRadioButton *noConversion, *allBlack, *customMap;
    QPushButton* colourMap;
    QRadioButton *tekUnits, *screenPixels;
    QRadioButton *vectorPrint, *bitmapPrint;
    QLabel* note;
    QCheckBox* whiteToBlack;
    QLineEdit* minLineWidth;

private:
    void enableControls();
    TkfSettings& settings_;
    uint32_t conversion_;
    uint16_t map_[TKF_COLOUR_MAP_SIZE];
};

class CHpglClr : public QDialog {
    Q_OBJECT
public:
    explicit CHpglClr(TkfSettings& settings, QWidget* parent = nullptr);
    void accept() override;
    uint32_t workingPens() const { return pens_; }
    const uint16_t* workingMap() const { return map_; }

    QLineEdit* pens;
    QComboBox *forColour, *usePen;
    QPushButton* set;

private:
    void pensEdited(const QString& text);
    TkfSettings& settings_;
    uint32_t pens_;
    uint16_t map_[TKF_COLOUR_MAP_SIZE];
};
