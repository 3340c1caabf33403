// escritor_etiquetas FILE [--rate N] [--seconds S]
// Plays the plant's label scanners on a plant file: at a steady rate it labels a new box,
// moves a box into a chamber address, ships one and cancels one, each move one
// transaction on the label and its movement history, as the plant's programs do.
// Stops after S seconds (default: until SIGTERM or SIGINT) and prints one line:
//   writes W failed F seconds T rate R
// Exit status 0 when every write went through, 1 when any failed, 2 on bad arguments.

#include "platform/datetime/DayCount.h"

#include <QDateTime>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t g_fim = 0;

extern "C" void aoSinal(int)
{
    g_fim = 1;
}

struct Falha
{
    std::string motivo;
};

class Escritor
{
public:
    explicit Escritor(sqlite3 *db)
        : m_db(db)
        , m_sorteio(std::random_device{}())
    {
        sqlite3_stmt *s = prepara("SELECT name FROM pragma_table_info('KELDA_PCP__LOTE_ENTRADA')");
        while (sqlite3_step(s) == SQLITE_ROW)
            m_colunas.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        if (m_colunas.empty())
            throw Falha{"not a plant database"};
    }

    // One move of the four, in turn.
    void escreve(int vez)
    {
        exec("BEGIN IMMEDIATE");
        try {
            switch (vez % 4) {
            case 0: etiqueta(); break;
            case 1: enderecamento(); break;
            case 2: saida("EXP", "EXPEDIDO = 1, LIBERADO_SAIDA = 1"); break;
            default: saida("CAN", "CANCELADO = 1"); break;
            }
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    sqlite3_stmt *prepara(const std::string &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw Falha{sqlite3_errmsg(m_db)};
        return s;
    }
    void exec(const char *sql)
    {
        char *erro = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
            Falha f{erro ? erro : sqlite3_errmsg(m_db)};
            sqlite3_free(erro);
            throw f;
        }
    }
    // Runs a statement whose ?1.. are the given numbers; returns the first column of its
    // first row, or -1.
    long long roda(const std::string &sql, std::initializer_list<double> valores = {})
    {
        sqlite3_stmt *s = prepara(sql);
        int i = 0;
        for (double v : valores)
            sqlite3_bind_double(s, ++i, v);
        const int rc = sqlite3_step(s);
        long long r = -1;
        if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
            r = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw Falha{sqlite3_errmsg(m_db)};
        return r;
    }
    double agora() const { return est03::datetime::toDayCount(QDateTime::currentDateTime()); }

    // A box in stock, picked at random among the rows from a random id on.
    long long caixaEmEstoque(const char *condicao)
    {
        const long long maior = roda("SELECT MAX(ID) FROM KELDA_PCP__LOTE_ENTRADA");
        const std::string sql = std::string("SELECT ID FROM KELDA_PCP__LOTE_ENTRADA WHERE TIPO = 'E' AND EXPEDIDO = 0 "
                                            "AND CANCELADO = 0 AND ")
                                + condicao + " AND ID >= ?1 ORDER BY ID LIMIT 1";
        long long id = roda(sql, {double(std::uniform_int_distribution<long long>(1, maior)(m_sorteio))});
        if (id < 0)
            id = roda(sql, {0.0});
        return id;
    }
    void movimento(long long id, const char *tipo)
    {
        sqlite3_stmt *s = prepara(std::string("INSERT INTO KELDA_PCP__LOTE_ENTRADA_MOVIMENTO (ID_LOTE_ENTRADA, "
                                              "DATA_MOVIMENTO, TIPO_MOVIMENTO, CODIGO_ALMOXARIFADO, ID_CAMARA, "
                                              "ID_ENDERECO_ALMOXARIFADO, ID_PALLET) SELECT ID, ?2, '")
                                  + tipo + "', CODIGO_ALMOXARIFADO, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, ID_PALLET "
                                           "FROM KELDA_PCP__LOTE_ENTRADA WHERE ID = ?1");
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_double(s, 2, agora());
        const int rc = sqlite3_step(s);
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            throw Falha{sqlite3_errmsg(m_db)};
    }

    // A new box of a product in stock, out of the production line: no chamber yet.
    void etiqueta()
    {
        const long long modelo = caixaEmEstoque("1");
        if (modelo < 0)
            return;
        const long long id = roda("SELECT MAX(ID) + 1 FROM KELDA_PCP__LOTE_ENTRADA");
        std::string colunas, valores;
        for (const std::string &c : m_colunas) {
            colunas += (colunas.empty() ? "" : ", ") + c;
            std::string v = c;
            if (c == "ID")
                v = "?1";
            else if (c == "NUMERO_CAIXA")
                v = "900000000 + ?1";
            else if (c == "DATA_ETIQUETA")
                v = "?2";
            else if (c == "ID_CAMARA" || c == "ID_ENDERECO_ALMOXARIFADO" || c == "ID_PALLET"
                     || c == "DATA_MOVIMENTACAO_SAIDA")
                v = "NULL";
            valores += (valores.empty() ? "" : ", ") + v;
        }
        sqlite3_stmt *s = prepara("INSERT INTO KELDA_PCP__LOTE_ENTRADA (" + colunas + ") SELECT " + valores
                                  + " FROM KELDA_PCP__LOTE_ENTRADA WHERE ID = ?3");
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_double(s, 2, agora());
        sqlite3_bind_int64(s, 3, modelo);
        const int rc = sqlite3_step(s);
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            throw Falha{sqlite3_errmsg(m_db)};
        movimento(id, "ENT");
    }

    // A box without chamber goes to an active address of its warehouse.
    void enderecamento()
    {
        const long long id = caixaEmEstoque("ID_CAMARA IS NULL");
        if (id < 0)
            return;
        const long long endereco = roda(
            "SELECT E.ID_ENDERECO_ALMOXARIFADO FROM KELDA_MAT__ENDERECO_ALMOXARIFADO E JOIN KELDA_PCP__LOTE_ENTRADA L "
            "ON L.ID = ?1 AND E.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO WHERE E.ID_CAMARA IS NOT NULL "
            "ORDER BY (E.ID_ENDERECO_ALMOXARIFADO * 7919 + ?2) % 1009 LIMIT 1",
            {double(id), double(m_sorteio() % 1009)});
        if (endereco < 0)
            return;
        roda("UPDATE KELDA_PCP__LOTE_ENTRADA SET ID_ENDERECO_ALMOXARIFADO = ?2, ID_CAMARA = (SELECT ID_CAMARA FROM "
             "KELDA_MAT__ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = ?2) WHERE ID = ?1",
             {double(id), double(endereco)});
        movimento(id, "TRF");
    }

    void saida(const char *tipo, const char *marca)
    {
        const long long id = caixaEmEstoque("1");
        if (id < 0)
            return;
        roda(std::string("UPDATE KELDA_PCP__LOTE_ENTRADA SET ") + marca
                 + ", DATA_MOVIMENTACAO_SAIDA = ?2 WHERE ID = ?1",
             {double(id), agora()});
        movimento(id, tipo);
    }

    sqlite3 *m_db;
    std::mt19937_64 m_sorteio;
    std::vector<std::string> m_colunas;
};

int uso()
{
    std::fputs("usage: escritor_etiquetas FILE [--rate WRITES_PER_SECOND] [--seconds S]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const char *arquivo = nullptr;
    double taxa = 20, segundos = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            taxa = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            segundos = std::atof(argv[++i]);
        else if (!arquivo && argv[i][0] != '-')
            arquivo = argv[i];
        else
            return uso();
    }
    if (!arquivo || taxa <= 0)
        return uso();
    std::signal(SIGTERM, aoSinal);
    std::signal(SIGINT, aoSinal);

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(arquivo, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "escritor_etiquetas: %s: %s\n", arquivo, db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return 2;
    }
    // The same wait for the write lock as the plant's own programs.
    sqlite3_busy_timeout(db, 5000);
    long long escritas = 0, falhas = 0;
    const auto inicio = std::chrono::steady_clock::now();
    double tempo = 0;
    try {
        Escritor escritor(db);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        const auto passo = std::chrono::duration<double>(1.0 / taxa);
        auto proxima = inicio;
        for (int vez = 0; !g_fim; ++vez) {
            try {
                escritor.escreve(vez);
                ++escritas;
            } catch (const Falha &f) {
                ++falhas;
                std::fprintf(stderr, "escritor_etiquetas: write %d failed: %s\n", vez, f.motivo.c_str());
            }
            tempo = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            if (segundos > 0 && tempo >= segundos)
                break;
            proxima += std::chrono::duration_cast<std::chrono::steady_clock::duration>(passo);
            std::this_thread::sleep_until(proxima);
        }
    } catch (const Falha &f) {
        std::fprintf(stderr, "escritor_etiquetas: %s: %s\n", arquivo, f.motivo.c_str());
        sqlite3_close(db);
        return 2;
    }
    tempo = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    sqlite3_close(db);
    std::printf("writes %lld failed %lld seconds %.2f rate %.1f\n", escritas, falhas, tempo,
                tempo > 0 ? double(escritas) / tempo : 0.0);
    std::fflush(stdout);
    return falhas == 0 ? 0 : 1;
}
