#pragma once
// The host's dialogs: the resizable dialog base, the warning shown at
// start, the debug dialog (remote GUI port, simulated hardware events), the
// data paths, the sensor type and the "Enable write debug" question.
#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// A dialog whose controls follow its size (through its layout), with a size
// grip, that cannot be made smaller than it first appeared.
class CResizingDialog : public QDialog {
    Q_OBJECT
public:
    explicit CResizingDialog(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_minimumSet = false;
};

class CDlgWarning : public QDialog {
    Q_OBJECT
public:
    static const QString TEXT;

    explicit CDlgWarning(QWidget* parent);
    void accept() override; // stores "Show at startup"

private:
    QCheckBox* m_showAtStartup;
};

class CDlgDebug : public QDialog {
    Q_OBJECT
public:
    struct HardwareEventT;

    explicit CDlgDebug(QWidget* parent);
    void accept() override; // stores the remote port and hands it to the toolkit

    // Notifies the named simulated hardware event with event id 0; false
    // when the name is unknown or the running system has no such subject.
    static bool fireEvent(const QString& name);

private:
    QComboBox* m_port;
    QCheckBox* m_enableRemotePort;
    QComboBox* m_events;
};

class CDlgPaths : public CResizingDialog {
    Q_OBJECT
public:
    explicit CDlgPaths(QWidget* parent);
    void accept() override; // checks and stores the three paths

    bool rootChanged = false, pcCardChanged = false, macroChanged = false;

private:
    void browse(QLineEdit* edit, const QString& title);

    QLineEdit* m_root;
    QLineEdit* m_pcCard;
    QLineEdit* m_macro;
};

class CDlgSensorType : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t SERIAL_MIN = 1, SERIAL_MAX = 99999999;

    explicit CDlgSensorType(QWidget* parent);
    void accept() override; // validates and writes the profile

    // Radio index of a stored code (unknown codes: 0) and back.
    static int indexOfSensorType(int code);
    static int sensorTypeOfIndex(int index);

private:
    QLineEdit* m_serial;
    QButtonGroup* m_types;
};

class CDlgEnWriteDebug : public QDialog {
    Q_OBJECT
public:
    explicit CDlgEnWriteDebug(QWidget* parent);
};
