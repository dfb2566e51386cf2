-- What the state's service said of each document, and the offline contingency.
--
-- A document issued normally whose authorisation does not come in time is issued again in offline
-- contingency (same number, new key); the normal one is kept, unchanged, in ChaveSubstituida /
-- XmlSubstituido, because the service may have received it: before the contingency document is sent,
-- the normal key is looked up, and when it was authorised that one stands and nothing is sent twice.
-- ChaveAutorizada names which of the two the protocol (ProtocoloXml, the protNFe as received) is of.
-- Incerto: the last sending's fate is unknown (sent, no answer); the next attempt consults first.
-- Enviando: when a till took the document to send it, cleared when that sending ends; a till that
-- stopped mid-way leaves it set, and the document is taken again once it is old.
-- 'DENEGADA': denied by the service (110, 301, 302); the number is used and the sale stays closed.
ALTER TABLE Nfce
  ADD COLUMN IF NOT EXISTS ChaveSubstituida CHAR(44)    NULL AFTER Chave,
  ADD COLUMN IF NOT EXISTS XmlSubstituido   MEDIUMTEXT  NULL AFTER Xml,
  ADD COLUMN IF NOT EXISTS ChaveAutorizada  CHAR(44)    NULL AFTER Protocolo,
  ADD COLUMN IF NOT EXISTS ProtocoloXml     MEDIUMTEXT  NULL AFTER ChaveAutorizada,
  ADD COLUMN IF NOT EXISTS DataAutorizacao  DATETIME    NULL AFTER ProtocoloXml,
  ADD COLUMN IF NOT EXISTS CStat            SMALLINT    NULL AFTER DataAutorizacao,
  ADD COLUMN IF NOT EXISTS Tentativas       INT         NOT NULL DEFAULT 0 AFTER Motivo,
  ADD COLUMN IF NOT EXISTS UltimoEnvio      DATETIME    NULL AFTER Tentativas,
  ADD COLUMN IF NOT EXISTS Incerto          TINYINT     NOT NULL DEFAULT 0 AFTER UltimoEnvio,
  ADD COLUMN IF NOT EXISTS Enviando         DATETIME    NULL AFTER Incerto,
  ADD UNIQUE KEY IF NOT EXISTS uq_Nfce_ChaveSubstituida (ChaveSubstituida),
  DROP CONSTRAINT IF EXISTS ck_Nfce_Estatus,
  ADD CONSTRAINT ck_Nfce_Estatus CHECK (Estatus IN ('RESERVADA', 'EMITIDA', 'AUTORIZADA', 'CONTINGENCIA',
                                                    'REJEITADA', 'DENEGADA', 'CANCELADA', 'INUTILIZADA'));

-- The times the state allows: a contingency document must be sent within PrazoContingencia hours of
-- its issue; an authorised note may be cancelled within PrazoCancelamento minutes of its
-- authorisation.
ALTER TABLE ConfiguracaoFiscal
  ADD COLUMN IF NOT EXISTS PrazoContingencia SMALLINT NOT NULL DEFAULT 24 AFTER TempoAutorizacao,
  ADD COLUMN IF NOT EXISTS PrazoCancelamento SMALLINT NOT NULL DEFAULT 30 AFTER PrazoContingencia,
  ADD CONSTRAINT IF NOT EXISTS ck_ConfFiscal_PrazoContingencia CHECK (PrazoContingencia BETWEEN 1 AND 168),
  ADD CONSTRAINT IF NOT EXISTS ck_ConfFiscal_PrazoCancelamento CHECK (PrazoCancelamento BETWEEN 1 AND 10080);
