// The event's file library, newest first; team members upload here.
import { dateFormatter } from '../../model';
import { EmptyState, eventHref, PersonName, useEvent, NO_WRAP, useGrowingList } from '../../frame';
import { eventFileUrl, toast, uploadEventFile } from '../../service';
import { fileAttachmentLabel, newestFirst, sizeText } from './files';

/** One after the other, so the toasts come in the order chosen; a refusal does not stop the rest. */
async function uploadAll(eventId: string, files: File[]): Promise<void> {
  for (const file of files) {
    try {
      await uploadEventFile(eventId, file);
      toast(`Uploaded ${file.name}`, 'ok');
    } catch (e) {
      toast((e as Error).message, 'bad');
    }
  }
}

const ROWS_STEP = 60;

export function FilesPage() {
  const { s, st, team } = useEvent();
  const files = newestFirst(s);
  // A library of thousands draws the newest rows first and more as the reader scrolls.
  const { shown, more } = useGrowingList(files, ROWS_STEP);
  const day = dateFormatter();
  return (
    <div>
      <div class="top row">
        <h1 class="grow">Files</h1>
        {team && (
          <label class="btn pri" style={{ cursor: 'pointer' }}>
            Upload
            <input
              type="file"
              class="sr"
              multiple
              onChange={(e) => {
                const input = e.currentTarget as HTMLInputElement;
                const chosen = [...(input.files ?? [])];
                input.value = '';
                void uploadAll(st.eid, chosen);
              }}
            />
          </label>
        )}
      </div>
      {files.length === 0 ? (
        <EmptyState>Contracts, receipts, menus, seating charts and photos all live here.</EmptyState>
      ) : (
        <div class="card scroll-x" tabIndex={0} role="region" aria-label="File library">
          <table class="t">
            <thead>
              <tr style={NO_WRAP}>
                <th>Name</th>
                <th>Attached To</th>
                <th>By</th>
                <th>Size</th>
                <th>Date</th>
              </tr>
            </thead>
            <tbody>
              {shown.map((f) => (
                <tr key={f.id}>
                  <td>
                    <a href={eventFileUrl(st.eid, f.id)} target="_blank" rel="noopener noreferrer">
                      {f.type?.startsWith('image') ? '🖼' : '📄'} {f.name}
                    </a>
                  </td>
                  <td>
                    {f.attach?.kind === 'task' ? (
                      <a href={eventHref(`task/${f.attach.id ?? ''}`)}>{fileAttachmentLabel(s, f)}</a>
                    ) : (
                      fileAttachmentLabel(s, f)
                    )}
                  </td>
                  <td>
                    <PersonName id={f.by} s={s} />
                  </td>
                  <td style={NO_WRAP}>{sizeText(f.size)}</td>
                  <td style={NO_WRAP}>{f.ts ? day(f.ts) : ''}</td>
                </tr>
              ))}
            </tbody>
          </table>
          {more}
        </div>
      )}
    </div>
  );
}
