-- The state's NFC-e web services: their addresses (per company, for its state and environment) and
-- how long the till waits for the authorisation before it issues the note in contingency. An empty
-- address means the service is not used.
ALTER TABLE ConfiguracaoFiscal
  ADD COLUMN IF NOT EXISTS UrlAutorizacao       VARCHAR(255) NOT NULL DEFAULT '' AFTER UrlChave,
  ADD COLUMN IF NOT EXISTS UrlRetAutorizacao    VARCHAR(255) NOT NULL DEFAULT '' AFTER UrlAutorizacao,
  ADD COLUMN IF NOT EXISTS UrlConsultaProtocolo VARCHAR(255) NOT NULL DEFAULT '' AFTER UrlRetAutorizacao,
  ADD COLUMN IF NOT EXISTS UrlStatusServico     VARCHAR(255) NOT NULL DEFAULT '' AFTER UrlConsultaProtocolo,
  ADD COLUMN IF NOT EXISTS UrlEvento            VARCHAR(255) NOT NULL DEFAULT '' AFTER UrlStatusServico,
  ADD COLUMN IF NOT EXISTS UrlInutilizacao      VARCHAR(255) NOT NULL DEFAULT '' AFTER UrlEvento,
  ADD COLUMN IF NOT EXISTS TempoAutorizacao     TINYINT      NOT NULL DEFAULT 6 AFTER UrlInutilizacao,
  ADD CONSTRAINT IF NOT EXISTS ck_ConfFiscal_TempoAutorizacao CHECK (TempoAutorizacao BETWEEN 1 AND 60);
