/*
 * Pairs each button picture with an icon name for the desktop theme and a standard pixmap of the
 * application's style to fall back on.
 */
#include "Icons.h"

#include <QApplication>
#include <QStyle>

namespace est03::ui::icons {

namespace {
// Needs a live QApplication: the style's icon is fetched on every call, even when the theme has
// the named one.
QIcon themed(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}
} // namespace

QIcon exit() { return themed("application-exit", QStyle::SP_DialogCloseButton); }
QIcon preview() { return themed("document-print-preview", QStyle::SP_FileDialogContentsView); }
// Shares its fallback with save(), so the two look alike where the theme has neither icon.
QIcon print() { return themed("document-print", QStyle::SP_DialogSaveButton); }
QIcon find() { return themed("edit-find", QStyle::SP_FileDialogDetailedView); }
QIcon details() { return themed("document-properties", QStyle::SP_FileDialogInfoView); }
QIcon chart() { return themed("x-office-spreadsheet", QStyle::SP_FileDialogListView); }
QIcon save() { return themed("document-save", QStyle::SP_DialogSaveButton); }
QIcon folder() { return themed("document-open", QStyle::SP_DirOpenIcon); }
QIcon exportFile() { return themed("document-export", QStyle::SP_ArrowRight); }
QIcon mail() { return themed("mail-send", QStyle::SP_ArrowForward); }
QIcon error() { return themed("dialog-error", QStyle::SP_MessageBoxCritical); }

} // namespace est03::ui::icons
