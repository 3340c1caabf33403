// escritor_etiquetas FILE|postgresql://… [--rate N] [--seconds S]
// Plays the plant's label scanners on a plant file or a plant's server (a postgresql:// URI
// or a libpq keyword string, its password from libpq's environment or password file): at a
// steady rate it labels a new box,
// moves a box into a chamber address, ships one and cancels one, each move one
// transaction on the label and its movement history, as the plant's programs do.
// Stops after S seconds (default: until SIGTERM or SIGINT) and prints one line:
//   writes W failed F seconds T rate R
// Exit status 0 when every write went through, 1 when any failed, 2 on bad arguments.

#include "platform/datetime/DayCount.h"

#include <QDateTime>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// This type may be written in a signal handler and read by the main loop; volatile makes the loop
// read it afresh on each turn.
volatile std::sig_atomic_t g_fim = 0;

// Does nothing but set the flag, as little else is allowed in a handler. The loop in main() looks
// at it between writes, so a transaction under way is completed first.
extern "C" void aoSinal(int)
{
    g_fim = 1;
}

// Thrown for database errors with the database's own message. It does not derive from
// std::exception, so it has to be caught by its own type.
struct Falha
{
    std::string motivo;
};

// A value bound to a statement: a number, or a date and time.
struct Valor
{
    // For a date this is a day count as est03::datetime defines it; otherwise a whole number
    // carried as a double.
    double numero = 0;
    bool data = false;
};

// The plant's database as the scanners reach it. Statements are written with the host's
// names (KELDA_PCP.LOTE_ENTRADA) and numbered parameters ?1, ?2…
class Conexao
{
public:
    // Needed because main() destroys the connection through a pointer to this base.
    virtual ~Conexao() = default;
    // For statements without parameters or a result, such as COMMIT. Throws Falha on failure.
    virtual void exec(const char *sql) = 0;
    // The first column of the first row, or -1 (no row, or NULL).
    virtual long long roda(const std::string &sql, std::initializer_list<Valor> valores) = 0;
    // Column names in table order, or an empty list when the table cannot be read, which Escritor
    // takes as a sign of the wrong database.
    virtual std::vector<std::string> colunasDasEtiquetas() = 0;
    // The statement that opens a transaction, which differs between the two databases.
    virtual const char *inicio() const = 0;
};

// Borrows the handle; main() opens and closes it.
class ConexaoArquivo final : public Conexao
{
public:
    explicit ConexaoArquivo(sqlite3 *db) : m_db(db) {}
    void exec(const char *sql) override
    {
        char *erro = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
            // Copies the message into f first, because SQLite allocated the text and it must be
            // released before the throw.
            Falha f{erro ? erro : sqlite3_errmsg(m_db)};
            sqlite3_free(erro);
            throw f;
        }
    }
    long long roda(const std::string &sql, std::initializer_list<Valor> valores) override
    {
        std::string texto = sql;
        // SQLite tables carry the schema as a prefix, so the dot becomes two underscores:
        // KELDA_PCP.LOTE_ENTRADA is looked up as KELDA_PCP__LOTE_ENTRADA. Each replacement removes
        // the dot that the search needs, so the loop ends.
        for (const char *esquema : {"KELDA_PCP.", "KELDA_MAT."})
            for (size_t at; (at = texto.find(esquema)) != std::string::npos;)
                texto.replace(at + std::strlen(esquema) - 1, 1, "__");
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, texto.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw Falha{sqlite3_errmsg(m_db)};
        int i = 0;
        // Values are bound in list order, the first to ?1. Dates go in as a real day count that
        // keeps the time of day in its fraction, and other numbers as integers.
        for (const Valor &v : valores)
            v.data ? sqlite3_bind_double(s, ++i, v.numero) : sqlite3_bind_int64(s, ++i, static_cast<long long>(v.numero));
        // One step is enough: an INSERT or UPDATE without a result runs to its end in it, and of a
        // SELECT only the first row is wanted.
        const int rc = sqlite3_step(s);
        long long r = -1;
        if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
            r = sqlite3_column_int64(s, 0);
        // The column is read before this call and the error thrown after it, so the statement is
        // released on both paths.
        sqlite3_finalize(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw Falha{sqlite3_errmsg(m_db)};
        return r;
    }
    std::vector<std::string> colunasDasEtiquetas() override
    {
        std::vector<std::string> colunas;
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_table_info('KELDA_PCP__LOTE_ENTRADA')", -1, &s, nullptr);
        // A failed prepare leaves s null, which skips the loop and gives an empty list; finalizing
        // a null statement does nothing.
        while (s && sqlite3_step(s) == SQLITE_ROW)
            colunas.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return colunas;
    }
    // Takes the write lock at the start, so waiting for another writer happens here and not
    // halfway through, after the transaction has already read.
    const char *inicio() const override { return "BEGIN IMMEDIATE"; }

private:
    sqlite3 *m_db;
};

// Borrows the PGconn; main() connects and finishes it.
class ConexaoServidor final : public Conexao
{
public:
    explicit ConexaoServidor(PGconn *c) : m_c(c) {}
    void exec(const char *sql) override
    {
        PGresult *r = PQexec(m_c, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // The result can be cleared before the error is read, as the message belongs to the
        // connection.
        PQclear(r);
        if (!ok)
            throw Falha{PQerrorMessage(m_c)};
    }
    long long roda(const std::string &sql, std::initializer_list<Valor> valores) override
    {
        // ?N becomes $N, typed as the values are: whole numbers int8, dates timestamp(0).
        std::string texto;
        // Turns "ID = ?1" into "ID = $1". A question mark with no digit behind it is copied as it
        // is.
        for (size_t i = 0; i < sql.size(); ++i)
            texto += (sql[i] == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))
                         ? '$'
                         : sql[i];
        std::vector<std::string> textos;
        std::vector<Oid> tipos;
        for (const Valor &v : valores) {
            if (v.data) {
                // Sent as text with whole seconds; fractions of a second are dropped.
                textos.push_back(est03::datetime::fromDayCount(v.numero)
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                     .toStdString());
                tipos.push_back(1114);   // timestamp
            } else {
                textos.push_back(std::to_string(static_cast<long long>(v.numero)));
                tipos.push_back(20);   // int8
            }
        }
        // Filled only after textos is complete: a later push_back could move the strings and leave
        // these pointers dangling.
        std::vector<const char *> ponteiros;
        for (const std::string &t : textos)
            ponteiros.push_back(t.c_str());
        // The null lengths and formats mean that all parameters are text, and the final 0 asks for
        // text results, which is why the value is read with atoll below.
        PGresult *r = PQexecParams(m_c, texto.c_str(), int(ponteiros.size()), tipos.data(), ponteiros.data(),
                                   nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        long long v = -1;
        if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            v = std::atoll(PQgetvalue(r, 0, 0));
        PQclear(r);
        // An INSERT or UPDATE reports a completed command and not rows; that is a success too, and
        // returns -1.
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
            throw Falha{PQerrorMessage(m_c)};
        return v;
    }
    std::vector<std::string> colunasDasEtiquetas() override
    {
        std::vector<std::string> colunas;
        // PostgreSQL keeps unquoted names in lower case; upper() gives them the spelling that
        // etiqueta() compares with.
        PGresult *r = PQexec(m_c, "SELECT upper(column_name) FROM information_schema.columns WHERE table_schema = "
                                  "'kelda_pcp' AND table_name = 'lote_entrada' ORDER BY ordinal_position");
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i)
                colunas.emplace_back(PQgetvalue(r, i, 0));
        PQclear(r);
        return colunas;
    }
    const char *inicio() const override { return "BEGIN"; }

private:
    PGconn *m_c;
};

// Carries out the four kinds of move, each as one transaction on a borrowed connection that must
// outlive it. The steps pick a box, change its row and then record the movement.
class Escritor
{
public:
    explicit Escritor(Conexao &c)
        : m_c(c)
        , m_colunas(c.colunasDasEtiquetas())
        , m_sorteio(std::random_device{}())
    {
        if (m_colunas.empty())
            throw Falha{"not a plant database"};
    }

    // One move of the four, in turn.
    void escreve(int vez)
    {
        // Outside the try block: if the transaction does not open, there is nothing to roll back.
        m_c.exec(m_c.inicio());
        try {
            // The turn number fixes the move: 0 labels, 1 places, 2 ships, 3 cancels, and 4 labels
            // again.
            switch (vez % 4) {
            case 0: etiqueta(); break;
            case 1: enderecamento(); break;
            case 2: saida("EXP", "EXPEDIDO = 1, LIBERADO_SAIDA = 1"); break;
            default: saida("CAN", "CANCELADO = 1"); break;
            }
            // Also reached when a move found no suitable box and returned early; the transaction
            // is then empty.
            m_c.exec("COMMIT");
        } catch (...) {
            // A rollback can fail too, for instance on a lost connection. That second error is
            // dropped so that the first one, which tells the cause, reaches the caller.
            try {
                m_c.exec("ROLLBACK");
            } catch (const Falha &) {
            }
            throw;
        }
    }

private:
    static Valor numero(long long v) { return Valor{double(v), false}; }
    // Local time, converted to the day count that both connections expect for dates.
    static Valor agora() { return Valor{est03::datetime::toDayCount(QDateTime::currentDateTime()), true}; }

    // A box in stock, picked at random among the rows from a random id on.
    long long caixaEmEstoque(const char *condicao)
    {
        // The highest id of all rows, in stock or not, bounds the random starting point.
        const long long maior = m_c.roda("SELECT MAX(ID) FROM KELDA_PCP.LOTE_ENTRADA", {});
        const std::string sql = std::string("SELECT ID FROM KELDA_PCP.LOTE_ENTRADA WHERE TIPO = 'E' AND EXPEDIDO = 0 "
                                            "AND CANCELADO = 0 AND ")
                                + condicao + " AND ID >= ?1 ORDER BY ID LIMIT 1";
        // Takes the first match at or above a random id. With boxes 3 and 8 in stock and 10 as the
        // highest id, a draw of 5 gives 8.
        long long id = m_c.roda(sql, {numero(std::uniform_int_distribution<long long>(1, maior)(m_sorteio))});
        // Nothing matched from there up, so the search starts again from the bottom: in the same
        // example a draw of 9 finds nothing, then this gives 3. A result still below zero means
        // that no box qualifies.
        if (id < 0)
            id = m_c.roda(sql, {numero(0)});
        return id;
    }
    // Copies warehouse, chamber, address and pallet from the box's row as it stands at that
    // moment. Call it after the row has been inserted or updated, or the history shows the old
    // place.
    void movimento(long long id, const char *tipo)
    {
        m_c.roda(std::string("INSERT INTO KELDA_PCP.LOTE_ENTRADA_MOVIMENTO (ID_LOTE_ENTRADA, DATA_MOVIMENTO, "
                             "TIPO_MOVIMENTO, CODIGO_ALMOXARIFADO, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, ID_PALLET) "
                             "SELECT ID, ?2, '")
                     + tipo + "', CODIGO_ALMOXARIFADO, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, ID_PALLET "
                              "FROM KELDA_PCP.LOTE_ENTRADA WHERE ID = ?1",
                 {numero(id), agora()});
    }

    // A new box of a product in stock, out of the production line: no chamber yet.
    void etiqueta()
    {
        // An existing box serves as the model for the new one; "1 = 1" adds no condition to the
        // search.
        const long long modelo = caixaEmEstoque("1 = 1");
        if (modelo < 0)
            return;
        const long long id = m_c.roda("SELECT MAX(ID) + 1 FROM KELDA_PCP.LOTE_ENTRADA", {});
        std::string colunas, valores;
        // Builds the two halves of an INSERT ... SELECT from the table's real columns, so those
        // without a rule here are copied from the model. ID, TIPO and DATA_ETIQUETA would give
        // "ID, TIPO, DATA_ETIQUETA" and "?1, TIPO, ?2".
        for (const std::string &c : m_colunas) {
            colunas += (colunas.empty() ? "" : ", ") + c;
            std::string v = c;
            // These columns must not be copied: the id, box number and label time are the new
            // box's own, and it has no place, pallet or exit date yet.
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
        m_c.roda("INSERT INTO KELDA_PCP.LOTE_ENTRADA (" + colunas + ") SELECT " + valores
                     + " FROM KELDA_PCP.LOTE_ENTRADA WHERE ID = ?3",
                 {numero(id), agora(), numero(modelo)});
        // Reads the row just inserted, so the movement shows a box without chamber or address.
        movimento(id, "ENT");
    }

    // A box without chamber goes to an active address of its warehouse.
    void enderecamento()
    {
        // Boxes from etiqueta() qualify, since they start without a chamber.
        const long long id = caixaEmEstoque("ID_CAMARA IS NULL");
        if (id < 0)
            return;
        // The ORDER BY shuffles the addresses differently with each offset from 0 to 1008.
        // Addresses 1 and 2 rank 856 and 703 with offset 0, so 2 comes first; with offset 200 they
        // rank 47 and 903, and 1 is chosen.
        const long long endereco = m_c.roda(
            "SELECT E.ID_ENDERECO_ALMOXARIFADO FROM KELDA_MAT.ENDERECO_ALMOXARIFADO E JOIN KELDA_PCP.LOTE_ENTRADA L "
            "ON L.ID = ?1 AND E.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO WHERE E.ID_CAMARA IS NOT NULL "
            "ORDER BY (E.ID_ENDERECO_ALMOXARIFADO * 7919 + ?2) % 1009 LIMIT 1",
            {numero(id), numero(m_sorteio() % 1009)});
        // The warehouse has no address with a chamber, so the box stays where it is and no
        // movement is written.
        if (endereco < 0)
            return;
        // The chamber is read from the chosen address itself, so the two columns of the box agree.
        m_c.roda("UPDATE KELDA_PCP.LOTE_ENTRADA SET ID_ENDERECO_ALMOXARIFADO = ?2, ID_CAMARA = (SELECT ID_CAMARA FROM "
                 "KELDA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = ?2) WHERE ID = ?1",
                 {numero(id), numero(endereco)});
        movimento(id, "TRF");
    }

    // Shared by shipping and cancelling: tipo goes into the movement and marca is the SET text.
    // Both are pasted into the SQL, so they must be fixed literals as in escreve(). Either mark
    // takes the box out of what caixaEmEstoque() finds.
    void saida(const char *tipo, const char *marca)
    {
        const long long id = caixaEmEstoque("1 = 1");
        if (id < 0)
            return;
        m_c.roda(std::string("UPDATE KELDA_PCP.LOTE_ENTRADA SET ") + marca
                     + ", DATA_MOVIMENTACAO_SAIDA = ?2 WHERE ID = ?1",
                 {numero(id), agora()});
        movimento(id, tipo);
    }

    Conexao &m_c;
    // Read once at construction; a column added to the table later is not seen by this run.
    std::vector<std::string> m_colunas;
    std::mt19937_64 m_sorteio;
};

// Returns the exit status for bad arguments, so that main() can end with it directly.
int uso()
{
    std::fputs("usage: escritor_etiquetas FILE|postgresql://... [--rate WRITES_PER_SECOND] [--seconds S]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const char *arquivo = nullptr;
    // Twenty writes per second by default; zero seconds means no time limit.
    double taxa = 20, segundos = 0;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails this test and, as it begins with a hyphen,
        // ends in the usage message.
        if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            taxa = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            segundos = std::atof(argv[++i]);
        else if (!arquivo && argv[i][0] != '-')
            arquivo = argv[i];
        else
            return uso();
    }
    // atof() gives 0 for text that is no number, so a malformed rate is refused here too. It also
    // keeps the division 1.0 / taxa below defined.
    if (!arquivo || taxa <= 0)
        return uso();
    std::signal(SIGTERM, aoSinal);
    std::signal(SIGINT, aoSinal);

    // An equals sign marks a libpq keyword string such as "host=x dbname=y", so a file path
    // containing one would be taken for a server.
    const bool servidor = std::strncmp(arquivo, "postgres", 8) == 0 || std::strchr(arquivo, '=') != nullptr;
    sqlite3 *db = nullptr;
    PGconn *pg = nullptr;
    std::unique_ptr<Conexao> conexao;
    if (servidor) {
        pg = PQconnectdb(arquivo);
        if (PQstatus(pg) != CONNECTION_OK) {
            // libpq's message names no password
            std::fprintf(stderr, "escritor_etiquetas: the server: %s", PQerrorMessage(pg));
            // libpq requires this even when the connection failed.
            PQfinish(pg);
            return 2;
        }
        // The same bounded wait for a lock as the plant's own programs.
        PQclear(PQexec(pg, "SET lock_timeout = 5000"));
        conexao = std::make_unique<ConexaoServidor>(pg);
    } else {
        // Without the create flag a mistyped path is an error and does not leave a new, empty
        // database behind.
        if (sqlite3_open_v2(arquivo, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "escritor_etiquetas: %s: %s\n", arquivo, db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close(db);
            return 2;
        }
        // The same wait for the write lock as the plant's own programs.
        sqlite3_busy_timeout(db, 5000);
        conexao = std::make_unique<ConexaoArquivo>(db);
    }
    // Drops the wrapper before the handle that it borrows. Just one of the two handles was opened;
    // closing a null SQLite handle does nothing, while the PostgreSQL one is checked.
    auto fecha = [&] {
        conexao.reset();
        sqlite3_close(db);
        if (pg)
            PQfinish(pg);
    };
    long long escritas = 0, falhas = 0;
    const auto inicio = std::chrono::steady_clock::now();
    double tempo = 0;
    try {
        Escritor escritor(*conexao);
        // Printed and flushed once the database has been recognised, so that a program reading the
        // output can tell when writing begins.
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        const auto passo = std::chrono::duration<double>(1.0 / taxa);
        auto proxima = inicio;
        for (int vez = 0; !g_fim; ++vez) {
            try {
                escritor.escreve(vez);
                ++escritas;
            } catch (const Falha &f) {
                // A failed write is counted and reported, and the loop goes on with the next move.
                ++falhas;
                std::fprintf(stderr, "escritor_etiquetas: write %d failed: %s\n", vez, f.motivo.c_str());
            }
            tempo = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            if (segundos > 0 && tempo >= segundos)
                break;
            // The next start is counted from the planned time and not from now, so slow writes do
            // not lower the rate. At 20 per second writes are due every 50 ms; if the one due at
            // 50 ends at 170, those due at 100 and 150 follow without a pause.
            proxima += std::chrono::duration_cast<std::chrono::steady_clock::duration>(passo);
            std::this_thread::sleep_until(proxima);
        }
    } catch (const Falha &f) {
        // Reached when Escritor cannot be constructed, as failures of single writes are caught
        // inside the loop.
        std::fprintf(stderr, "escritor_etiquetas: %s\n", f.motivo.c_str());
        fecha();
        return 2;
    }
    // Measured again because a signal may end the loop after a sleep that the last reading does
    // not include.
    tempo = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    fecha();
    std::printf("writes %lld failed %lld seconds %.2f rate %.1f\n", escritas, falhas, tempo,
                tempo > 0 ? double(escritas) / tempo : 0.0);
    std::fflush(stdout);
    return falhas == 0 ? 0 : 1;
}
