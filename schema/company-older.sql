/*
 * Company database of an older layout. Run after company.sql on the same database.
 *
 * Older data sets lack the transitional declining-balance flags of the asset register
 * and the cloud-share and read-only columns of the basic settings; the programs must
 * treat those columns as optional. The version row of ACCVERSION is left as
 * company.sql wrote it: a test that needs an older version number sets it itself.
 */

ALTER TABLE KS_SISAN
    DROP TEIRITU250,
    DROP TEIRITU200;

ALTER TABLE ACCDEF1
    DROP CLOUD_LINE,
    DROP READ_ONLY;

COMMIT;
