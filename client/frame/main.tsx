import { render } from 'preact';

render(<p>Quorvel</p>, document.getElementById('app')!);
