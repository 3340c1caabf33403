-- Stock by slaughter classification (carcass quality), hung-piece class only. Three
-- branches: boxes through a band-1 quarter (or a quarter without band), boxes through a
-- band-2 quarter, and hung pieces through their own quality. A box counts only when its
-- quarter's carcass weighing has a quality. The details take the same three branches,
-- narrowed by the row's line and quality.

-- @@ colunas_quebra
TM.SEQUENCIAL_LINHA, TM.CODIGO_LINHA, TM.ID_QUALIDADE_CARCACA,
       DECODE(TM.DESC_CLASSIFICACAO,' ','Não Identificada', TM.DESC_CLASSIFICACAO) DESCRICAO_LINHA,

-- @@ agrupamento
TM.SEQUENCIAL_LINHA, TM.CODIGO_LINHA, TM.DESCRICAO_LINHA, {{agrupamento_produto}}, TM.DESC_CLASSIFICACAO, TM.ID_QUALIDADE_CARCACA

-- @@ ordem_codigo
TM.CODIGO_LINHA, TM.ID_QUALIDADE_CARCACA, TO_NUMBER(TM.CODIGO_PRODUTO)

-- @@ ordem_descricao
TM.DESCRICAO_PRODUTO

-- @@ selecao_sintetica
        SELECT /*+ ORDERED */ V.ID, V.ID_CAMARA, V.SEQUENCIAL_LINHA, V.SEQUENCIAL_PRODUTO, TO_NUMBER(V.CODIGO_PRODUTO) CODIGO_PRODUTO,
               V.DESCRICAO_PRODUTO, V.PESO, LI.CODIGO_LINHA CODIGO_LINHA, LI.DESCRICAO DESCRICAO_LINHA, V.QUANTIDADE,
               QC.ID_QUALIDADE_CARCACA, QC.DESCRICAO DESC_CLASSIFICACAO{{colunas_etiqueta}}

-- @@ selecao_detalhe
        SELECT /*+ ORDERED */ V.ID, V.PESO, V.NUMERO_CAIXA, V.DATA_PRODUCAO, USER USUARIO, QC.DESCRICAO DESCRICAO_LINHA

-- @@ ramo_e
{{selecao_sintetica}}
{{banda_1}}
           AND {{regra_produto}}
{{enderecamento}}
         UNION ALL
{{selecao_sintetica}}
{{banda_2}}
           AND {{regra_produto}}
{{enderecamento}}

-- @@ ramo_g
{{selecao_sintetica}}
{{pecas_penduradas}}
           AND {{regra_produto}}
{{enderecamento}}

-- @@ detalhe
SELECT TMP.* FROM (
{{selecao_detalhe}}
{{banda_1}}
{{chave_detalhe}}
         UNION ALL
{{selecao_detalhe}}
{{banda_2}}
{{chave_detalhe}}
         UNION ALL
{{selecao_detalhe}}
{{pecas_penduradas}}
{{chave_detalhe}}
       ) TMP
 ORDER BY TMP.DATA_PRODUCAO, TMP.NUMERO_CAIXA, TMP.ID

-- @@ chave_detalhe
           AND V.SEQUENCIAL_PRODUTO = :P_SEQUENCIAL_PRODUTO
{{pecas_chave}}
{{enderecamento}}

-- @@ pecas_chave
           /*P_QUALIDADE_CARCACA(I)*/ AND QC.ID_QUALIDADE_CARCACA = :P_QUALIDADE_CARCACA /*P_QUALIDADE_CARCACA(F)*/

-- @@ juncoes_abate
{{juncao_almoxarifado}}
          JOIN KELDA_VEN.LINHA LI ON V.SEQUENCIAL_LINHA = LI.SEQUENCIAL_LINHA
          LEFT JOIN KELDA_MAT.CAMARA CA ON V.ID_CAMARA = CA.ID_CAMARA

-- @@ banda_1
{{origem_e}}
          LEFT JOIN KELDA_PCP.QUARTEIO Q ON V.ID = Q.ID_LOTE_ENTRADA
          LEFT JOIN KELDA_PEC.REGISTRO_ABATE R ON Q.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE
          LEFT JOIN KELDA_PEC.LINHA_ABATE LA ON R.ID_LINHA_ABATE = LA.ID_LINHA_ABATE
          JOIN KELDA_PEC.CARCACA_PESAGEM CP ON CP.ID_CARCACA_PESAGEM = R.ID_CARCACA_PESAGEM
          JOIN KELDA_PEC.QUALIDADE_CARCACA QC ON CP.ID_QUALIDADE_CARCACA = QC.ID_QUALIDADE_CARCACA
{{juncoes_abate}}
         WHERE V.TIPO = 'E'
           AND V.TIPO_CLASSIFICACAO = 'CCO'
           AND :P_TENDAL = 1
           AND {{regra_classe}}
           AND NVL(Q.BANDA,1) = 1
{{regras}}
{{pecas}}

-- @@ banda_2
          FROM KELDA.V_POSICAO_ETIQUETA V
          JOIN KELDA_PCP.QUARTEIO Q ON V.ID = Q.ID_LOTE_ENTRADA
          JOIN KELDA_PEC.REGISTRO_ABATE R ON Q.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE
          LEFT JOIN KELDA_PEC.LINHA_ABATE LA ON NVL(R.ID_LINHA_ABATE_B, R.ID_LINHA_ABATE) = LA.ID_LINHA_ABATE
          JOIN KELDA_PEC.CARCACA_PESAGEM CP ON CP.ID_CARCACA_PESAGEM = R.ID_CARCACA_PESAGEM
          JOIN KELDA_PEC.QUALIDADE_CARCACA QC ON CP.ID_QUALIDADE_CARCACA = QC.ID_QUALIDADE_CARCACA
{{juncoes_abate}}
         WHERE V.TIPO = 'E'
           AND V.TIPO_CLASSIFICACAO = 'CCO'
           AND :P_TENDAL = 1
           AND {{regra_classe}}
           AND Q.BANDA = 2
{{regras}}
{{pecas}}
{{peca_data_base_g}}

-- @@ pecas_penduradas
          FROM KELDA.V_POSICAO_ETIQUETA V
          LEFT JOIN KELDA_PEC.NOMENCLATURA_ABATE NA ON V.ID_NOMENCLATURA_ABATE = NA.ID_NOMENCLATURA_ABATE
          LEFT JOIN KELDA_PEC.LINHA_ABATE LA ON NA.ID_LINHA_ABATE = LA.ID_LINHA_ABATE
          JOIN KELDA_PEC.QUALIDADE_CARCACA QC ON V.ID_QUALIDADE_CARCACA = QC.ID_QUALIDADE_CARCACA
{{juncoes_abate}}
         WHERE V.TIPO = 'G'
           AND V.LIBERADO_SAIDA = 0
           AND V.LIBERADO_ENTRADA = DECODE(:FILTRA_DATA_BASE, 1, V.LIBERADO_ENTRADA, 1)
           AND :P_TENDAL = 1
{{regras}}
{{pecas}}
{{peca_data_base_g}}

-- @@ ordem_chave
SEQUENCIAL_LINHA, ID_QUALIDADE_CARCACA, SEQUENCIAL_PRODUTO
