// The event's suppliers: status, contact lines, arrival and, for leads, the money position.
import { useState } from 'preact/hooks';
import { dateFormatter, dateTimeFormatter, formatMoney, liveItems, type VendorRecord } from '../../model';
import { EmptyState, eventHref, useEvent, mailHref, telHref } from '../../frame';
import { byCategory, moneyPosition, newVendor, VENDOR_STATUS_CHIPS } from './vendors';
import { VendorForm } from './VendorForm';

export function VendorsPage() {
  const { s, lead } = useEvent();
  const [editing, setEditing] = useState<Partial<VendorRecord> | null>(null);
  const vendors = byCategory(liveItems(s.vendor));
  const now = Date.now();
  const arrival = dateTimeFormatter(s.meta.tz);
  const day = dateFormatter();
  const currency = s.meta.currency;

  return (
    <div>
      <div class="top row">
        <h1 class="grow">Vendors</h1>
        {lead && (
          <button type="button" class="btn pri" onClick={() => setEditing(newVendor())}>
            + Vendor
          </button>
        )}
      </div>
      {vendors.length === 0 ? (
        <EmptyState>Track every vendor: quotes, contracts, deposits, balances and their arrival on the day.</EmptyState>
      ) : (
        <div class="grid g3">
          {vendors.map((v) => {
            const money = lead ? moneyPosition(v, now) : null;
            return (
              <div key={v.id} class="card col" data-vendor={v.id}>
                <div class="row" style={{ flexWrap: 'nowrap' }}>
                  <h2 class="grow" style={{ margin: 0 }}>
                    {v.name}
                  </h2>
                  <span class={`chip ${VENDOR_STATUS_CHIPS[v.status!] ?? ''}`}>{v.status}</span>
                </div>
                <div class="small muted">
                  {v.category}
                  {v.service ? ` · ${v.service}` : ''}
                </div>
                {v.contact && <div>👤 {v.contact}</div>}
                {v.phone && (
                  <div>
                    📞 <a href={telHref(v.phone)}>{v.phone}</a>
                  </div>
                )}
                {v.email && (
                  <div>
                    ✉ <a href={mailHref(v.email)}>{v.email}</a>
                  </div>
                )}
                {v.arrival && <div>🕒 Arrives {arrival(v.arrival)}</div>}
                {money && (
                  <div class="col" aria-label="Money">
                    <div class="row">
                      <span class="grow muted">Quote</span>
                      {formatMoney(v.quote, currency)}
                    </div>
                    <div class="row">
                      <span class="grow muted">Paid</span>
                      {formatMoney(v.paid, currency)}
                    </div>
                    <div class="row">
                      <span class="grow muted">Balance</span>
                      <b style={{ color: money.balance > 0 ? 'var(--warn)' : 'var(--ok)' }}>
                        {formatMoney(money.balance, currency)}
                      </b>
                    </div>
                    {money.due && (
                      <span class={money.due.late ? 'chip bad' : 'chip'}>Payment due {day(money.due.at)}</span>
                    )}
                  </div>
                )}
                <div class="row" style={{ flexWrap: 'wrap' }}>
                  {lead && (
                    <button type="button" class="btn sm" onClick={() => setEditing({ ...v })}>
                      Edit
                    </button>
                  )}
                  {(v.taskIds ?? []).map((id) => {
                    const task = s.task[id];
                    if (!task || task.del) return null;
                    return (
                      <a key={id} class="chip" href={eventHref(`task/${id}`)}>
                        {task.title}
                      </a>
                    );
                  })}
                </div>
              </div>
            );
          })}
        </div>
      )}
      {editing && <VendorForm v={editing} onClose={() => setEditing(null)} />}
    </div>
  );
}
