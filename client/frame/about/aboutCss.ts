// The about dialog's own style block, so it looks the same on every screen.
export const ABOUT_DIALOG_CSS = `
.hv-about-back{position:fixed;inset:0;z-index:2147483000;background:rgba(1,20,36,.72);display:flex;align-items:center;justify-content:center;padding:16px;font:14px/1.45 Inter,system-ui,-apple-system,"Segoe UI",sans-serif}
.hv-about{background:#012B4A;color:#F6F9FC;border:1px solid rgba(226,194,124,.35);border-radius:16px;width:560px;max-width:100%;max-height:calc(100vh - 32px);overflow:auto;padding:22px 24px;box-shadow:0 20px 60px rgba(0,0,0,.5);box-sizing:border-box}
.hv-about h2{margin:0;font-size:20px;font-weight:700;color:#F6F9FC}
.hv-about h2 small{font-size:13px;font-weight:500;color:#E2C27C;margin-left:6px}
.hv-about .hv-ab-ver{margin:4px 0 0;color:#B4C7DA;font-size:13px}
.hv-about h3{margin:18px 0 10px;font-size:13px;font-weight:700;letter-spacing:.04em;color:#E2C27C}
.hv-about ul{list-style:none;margin:0;padding:0;display:grid;grid-template-columns:repeat(3,1fr);gap:8px}
.hv-about li{display:flex;align-items:center;gap:7px;background:#013F6A;border:1px solid rgba(226,194,124,.22);border-radius:10px;padding:8px 10px;color:#F3E6C4;font-weight:600;font-size:12.5px;line-height:1.25}
.hv-about li::before{content:"";flex:none;width:7px;height:7px;border-radius:50%;background:#E2C27C}
.hv-about .hv-ab-co{margin:18px 0 0;color:#D6E2EE;font-size:12.5px}
.hv-about .hv-ab-foot{display:flex;justify-content:flex-end;margin-top:16px}
.hv-about button{background:#E2C27C;color:#011F36;border:0;border-radius:10px;padding:8px 18px;font:600 14px Inter,system-ui,sans-serif;cursor:pointer}
.hv-about button:focus-visible{outline:2px solid #F6F9FC;outline-offset:2px}
@media (max-width:520px){.hv-about ul{grid-template-columns:repeat(2,1fr)}}
@media (max-width:360px){.hv-about ul{grid-template-columns:1fr}}
`;
