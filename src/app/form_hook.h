#pragma once
// An event filter on some of the window's own widgets that calls back into the window. The window
// deletes its hooks first when it is destroyed: its widgets still send events while they are torn
// down, and by then the window is no longer a whole TZEMForm.

#include <QObject>

class TZEMForm;

class FormEventHook : public QObject {
public:
    explicit FormEventHook(TZEMForm &form);

protected:
    TZEMForm &form_;
};
