#pragma once

#include "reports/estoque_geral/FiltroEstoque.h"
#include "reports/estoque_geral/Quebras.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>

namespace est03::db {
class Query;
}
namespace est03::report {
class DBPipeline;
class Report;
}

namespace est03::estoque {

// A statement's last opening: the pieces it switched and the text they gave.
struct AberturaAnterior
{
    QStringList ligadas, desligadas;
    QString texto;
};

// The stock report's queries, pipelines and layouts, made from the break table when a
// break is first run and kept for the window's life. Every opening handler and band
// handler reads the filter state that the run set last.
class PasseioEtiquetas;

class RelatorioEstoque
{
public:
    RelatorioEstoque();
    ~RelatorioEstoque();
    RelatorioEstoque(const RelatorioEstoque &) = delete;
    RelatorioEstoque &operator=(const RelatorioEstoque &) = delete;

    // The break and the filter state of the run about to open its queries.
    void setExecucao(const Quebra &quebra, const FiltroEstoque &filtro)
    {
        m_quebra = &quebra;
        m_filtro = filtro;
    }
    const FiltroEstoque &filtro() const { return m_filtro; }
    // The company logo that the page headers print (read once per run).
    void setLogo(const QImage &logo) { m_logo = logo; }

    // The break's main query and its layout for the chosen form. The break must be built.
    db::Query &consultaPrincipal(const Quebra &q);
    report::Report &layout(const Quebra &q, bool analitico);
    // The break's main query and the walks of its tag list and of its addressed tags (null
    // when the break has none), each holding the current row's tags.
    struct Consultas
    {
        db::Query &principal;
        PasseioEtiquetas *etiquetas;
        PasseioEtiquetas *enderecadas;
    };
    Consultas consultas(const Quebra &q);
    // The per-row statement of a tag list (or of the addressed tags) keyed by the main
    // query's current row, as the plant's Oracle server would run it; not opened.
    db::Query &detalheDaLinha(const Quebra &q, bool enderecadas);

    // The workbook of a stock-block break's report, from its open main query and its tag
    // lists (PlanilhaEstoque.h).
    void gravaPlanilha(const QString &caminho, const Quebra &q, db::Query &principal);

    // Whether the coming output shows its first page while the rest is made (the preview);
    // the tag lists then read the first rows by statements of their own
    // (PasseioEtiquetas::avanca).
    void setPrimeiraPaginaLogo(bool logo) { m_primeiraPaginaLogo = logo; }

    // Closes every query of the report. An open cursor would keep the connection on the
    // state it started from (and, without WAL, hold writers off).
    void fechaConsultas();

    // Called after each detail row's tag lists are read (progress of long runs).
    std::function<void()> aoLerLinha;

private:
    struct Conjunto;
    Conjunto &conjunto(const Quebra &q);
    void abreSintetico(db::Query &c);
    void abreDetalhe(db::Query &c, bool etiquetas, db::Query &principal);
    void abrePasseio(db::Query &c, bool etiquetas);

    std::unordered_map<const db::Query *, AberturaAnterior> m_ultimas;   // by statement
    const Quebra *m_quebra = nullptr;
    FiltroEstoque m_filtro;
    QImage m_logo;
    QHash<QString, std::shared_ptr<Conjunto>> m_conjuntos;   // by SQL file
    bool m_primeiraPaginaLogo = true;
};

} // namespace est03::estoque
