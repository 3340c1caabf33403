#pragma once

// The frame builders of LayoutEstoque.cpp, for the layouts that are not stock blocks.

#include "reports/estoque_geral/LayoutEstoque.h"

#include "platform/report/Elements.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace est03::report {
class Band;
class SubReport;
}

namespace est03::estoque {
inline namespace moldura {

QFont arial(double pontos, bool negrito = false, bool italico = false);
report::Label *rotulo(report::Band &b, const QString &nome, const QString &legenda, double x, double y, double w,
                      double h, const QFont &font, Qt::Alignment a = Qt::AlignLeft);
report::DataField *campo(report::Band &b, const QString &nome, const QString &dado, double x, double y, double w,
                         double h, const QFont &font, Qt::Alignment a = Qt::AlignLeft,
                         const QString &formato = QString());
report::Line *regua(report::Band &b, const QString &nome, double x, double y, double w,
                    report::LinePosition pos = report::LinePosition::Top);
report::Shape *caixa(report::Band &b, const QString &nome, double x, double y, double w, double h,
                     const QColor &fundo, double contorno = 0);
// Logo, title and filter block; returns the report-code box that the captions go under.
report::Shape *montaMoldura(report::Report &r, const LayoutBloco &d, double w);
void montaRodape(report::Report &r, const LayoutBloco &d, double w);
report::SubReport *listaEtiquetas(report::Band &detalhe, const QString &nome, const QString &titulo,
                                  report::Pipeline *pipeline, double y, double largura, bool comPeso);

} // namespace moldura
} // namespace est03::estoque
