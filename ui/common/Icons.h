#pragma once

#include <QIcon>

// Button pictures: the desktop theme's icons where it has them, else the style's own.
namespace est03::ui::icons {

QIcon exit();
QIcon preview();
QIcon print();
QIcon find();
QIcon details();
QIcon chart();
QIcon save();
QIcon folder();
QIcon exportFile();
QIcon mail();
QIcon error();

} // namespace est03::ui::icons
