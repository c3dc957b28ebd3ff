// The title row of the account pages: back to my events, then the page's heading.
export function PageHead(props: { title: string }) {
  return (
    <div class="top">
      <a class="btn ghost" href="#/">
        ‹ My Events
      </a>
      <h1>{props.title}</h1>
    </div>
  );
}
