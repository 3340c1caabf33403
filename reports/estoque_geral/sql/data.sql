-- Stock by production date: one row per line, production day and product. The branches
-- take the day of the production date, so a row holds a whole day's labels; the details
-- are keyed on the row's line and day.

-- @@ colunas_quebra
TM.SEQUENCIAL_LINHA, TM.DATA_PRODUCAO, TM.CODIGO_LINHA,
       TM.CODIGO_LINHA||' '||TM.DESCRICAO_LINHA DESCRICAO_LINHA,

-- @@ colunas_ramo
V.SEQUENCIAL_LINHA, LI.CODIGO_LINHA CODIGO_LINHA, LI.DESCRICAO DESCRICAO_LINHA,
               TRUNC(V.DATA_PRODUCAO) DATA_PRODUCAO,

-- @@ juncao_quebra
          JOIN KELDA_VEN.LINHA LI ON V.SEQUENCIAL_LINHA = LI.SEQUENCIAL_LINHA

-- @@ agrupamento
TM.DATA_PRODUCAO, TM.SEQUENCIAL_LINHA, TM.CODIGO_LINHA, TM.DESCRICAO_LINHA, {{agrupamento_produto}}

-- @@ ordem_codigo
CODIGO_LINHA, TO_NUMBER(CODIGO_PRODUTO),CODIGO_PRODUTO, TM.DATA_PRODUCAO

-- @@ ordem_descricao
TM.DESCRICAO_LINHA, TM.DESCRICAO_PRODUTO, TM.DATA_PRODUCAO

-- @@ pecas_chave
           /*P_DATA_PRODUCAO(I)*/ AND V.DATA_PRODUCAO >= :P_DATA_PRODUCAO AND V.DATA_PRODUCAO < :P_DATA_PRODUCAO + 1 /*P_DATA_PRODUCAO(F)*/

-- @@ ordem_chave
SEQUENCIAL_LINHA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO
