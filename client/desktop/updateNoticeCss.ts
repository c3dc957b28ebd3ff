// The look of the update notice bar and the "Updates" card; the card takes
// the page's own surface, text and muted colours when the page defines them.
export const UPDATE_NOTICE_CSS = `
.hvu-bar{position:fixed;left:50%;transform:translateX(-50%);bottom:calc(16px + env(safe-area-inset-bottom,0px));
z-index:2147482000;width:min(640px,calc(100vw - 32px));box-sizing:border-box;background:#013F6A;color:#F6F9FC;
border:1px solid rgba(226,194,124,.45);border-radius:14px;padding:14px 16px;box-shadow:0 18px 48px rgba(0,0,0,.45);
font:14px/1.45 Inter,system-ui,-apple-system,"Segoe UI",sans-serif;display:flex;flex-wrap:wrap;gap:10px 16px;
align-items:center}
.hvu-bar .hvu-text{flex:1 1 260px;min-width:0}
.hvu-bar strong{display:block;color:#E2C27C;font-weight:700;font-size:14.5px}
.hvu-bar p{margin:4px 0 0;font-size:13px;color:#D6E2EE;white-space:pre-line;overflow-wrap:anywhere}
.hvu-bar p.hvu-note{color:#F3E6C4}
.hvu-acts{display:flex;gap:8px;flex:0 0 auto}
.hvu-btn{border-radius:10px;padding:8px 16px;font-family:inherit;font-size:13.5px;font-weight:600;line-height:1.2;
border:1px solid #E2C27C;cursor:pointer}
.hvu-go{background:#E2C27C;color:#011F36}
.hvu-later{background:transparent;color:#E2C27C}
.hvu-btn:focus-visible{outline:2px solid #F6F9FC;outline-offset:2px}
.hvu-btn:disabled{opacity:.6;cursor:default}
.hvu-card{background:var(--deep,#012B4A);border:1px solid rgba(226,194,124,.22);border-radius:14px;padding:16px;
color:var(--text,inherit);display:flex;flex-wrap:wrap;gap:10px 16px;align-items:center}
.hvu-card .hvu-text{flex:1 1 220px;min-width:0}
.hvu-card h2{margin:0 0 4px;font-size:1.05rem;color:var(--text,inherit)}
.hvu-card p{margin:0;font-size:.9rem;color:var(--muted,#B4C7DA)}
@media (max-width:480px){.hvu-acts{flex:1 1 100%}.hvu-acts .hvu-btn{flex:1}}
`;
