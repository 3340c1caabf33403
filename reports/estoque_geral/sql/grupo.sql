-- Stock by family and group of the label's material: one row per family, group and
-- product; the details are keyed on the row's family and group.

-- @@ colunas_quebra
TM.CODIGO_FAMILIA, TM.NOME_FAMILIA, TM.CODIGO_GRUPO, TM.NOME_GRUPO,

-- @@ colunas_ramo
F.CODIGO_FAMILIA, F.NOME NOME_FAMILIA, G.CODIGO_GRUPO, G.NOME NOME_GRUPO,

-- @@ juncao_quebra
          JOIN KELDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = V.CODIGO_MATERIAL
          JOIN KELDA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
          JOIN KELDA_MAT.GRUPO G ON G.CODIGO_GRUPO = M.CODIGO_GRUPO AND G.CODIGO_FAMILIA = F.CODIGO_FAMILIA

-- @@ agrupamento
TM.CODIGO_FAMILIA, TM.NOME_FAMILIA, TM.CODIGO_GRUPO, TM.NOME_GRUPO, {{agrupamento_produto}}

-- @@ ordem_codigo
TM.CODIGO_FAMILIA, TM.CODIGO_GRUPO, TO_NUMBER(TM.CODIGO_PRODUTO)

-- @@ ordem_descricao
TM.NOME_FAMILIA, TM.NOME_GRUPO, TM.DESCRICAO_PRODUTO

-- @@ pecas_chave
           /*P_CODIGO_FAMILIA(I)*/ AND F.CODIGO_FAMILIA = :P_CODIGO_FAMILIA /*P_CODIGO_FAMILIA(F)*/
           /*P_CODIGO_GRUPO(I)*/ AND G.CODIGO_GRUPO = :P_CODIGO_GRUPO /*P_CODIGO_GRUPO(F)*/
