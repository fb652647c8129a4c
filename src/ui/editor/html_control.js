// The editing script of the HTML control. It runs in a world of its own beside the document, whose own scripts never
// run, and reaches the program through the channel object "bridge". It keeps its own undo history of every change,
// the browser's typing as well as our table and picture commands, as the exact nodes and values that changed, so
// that undoing gives back the document as it was, byte for byte.
(function () {
    'use strict';
    if (window.qvn)
        return;
    const qvn = {};
    window.qvn = qvn;

    // The channel. Notices sent before it is open wait for it.
    let bridge = null;
    const waiting = [];
    function notify(kind, data) {
        if (bridge)
            bridge.Notify(kind, data || '');
        else
            waiting.push([kind, data || '']);
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        for (const [kind, data] of waiting.splice(0))
            bridge.Notify(kind, data);
    });

    let readOnly = true;
    let version = 0;     // counts the changes of the document
    let sentVersion = -1;
    let inCommand = false;

    // ---------------------------------------------------------------------------------------------------------------
    // Undo history: each step is the list of changes that one edit made, in order.

    const undoSteps = [];
    const redoSteps = [];
    const kMaxSteps = 500;
    let openTyping = null;  // the typing step that further keys of the same kind join
    let beforeEdit = null;  // the selection before the browser's edit
    let editKind = '';
    let endsStep = false;   // the browser's edit closes its step

    const observer = new MutationObserver(function (records) {
        // Changes that no edit of ours or input event collected, such as a drag inside the document.
        if (keep(records, null, 'other'))
            notify('changed');
    });

    function copyRecord(r) {
        return {
            type: r.type, target: r.target, name: r.attributeName, oldValue: r.oldValue, newValue: undefined,
            added: Array.from(r.addedNodes), removed: Array.from(r.removedNodes), next: r.nextSibling,
        };
    }

    function savedSelection() {
        const s = getSelection();
        if (!s.rangeCount)
            return null;
        const r = s.getRangeAt(0);
        return [r.startContainer, r.startOffset, r.endContainer, r.endOffset];
    }

    function restoreSelection(saved) {
        if (!saved)
            return;
        try {
            const r = document.createRange();
            r.setStart(saved[0], saved[1]);
            r.setEnd(saved[2], saved[3]);
            select(r);
        } catch (e) {
        }
    }

    function select(range) {
        const s = getSelection();
        s.removeAllRanges();
        s.addRange(range);
    }

    // Makes an undo step of the records; true when there were any.
    function keep(records, before, kind) {
        if (!records.length)
            return false;
        const changes = records.map(copyRecord);
        const after = savedSelection();
        if (openTyping && openTyping.kind === kind && undoSteps[undoSteps.length - 1] === openTyping) {
            openTyping.changes.push(...changes);
            openTyping.after = after;
        } else {
            const step = {changes: changes, before: before, after: after, kind: kind};
            undoSteps.push(step);
            if (undoSteps.length > kMaxSteps)
                undoSteps.shift();
            openTyping = kind.startsWith('typing:') ? step : null;
        }
        redoSteps.length = 0;
        version++;
        return true;
    }

    function setAttribute(element, name, value) {
        if (value === null || value === undefined)
            element.removeAttribute(name);
        else
            element.setAttribute(name, value);
    }

    function insertNodes(parent, nodes, next) {
        if (next && next.parentNode !== parent)
            next = null;
        for (const node of nodes)
            parent.insertBefore(node, next);
    }

    function removeNodes(parent, nodes) {
        for (const node of nodes)
            if (node.parentNode === parent)
                parent.removeChild(node);
    }

    function undoChange(c) {
        if (c.type === 'attributes') {
            c.newValue = c.target.getAttribute(c.name);
            setAttribute(c.target, c.name, c.oldValue);
        } else if (c.type === 'characterData') {
            c.newValue = c.target.data;
            c.target.data = c.oldValue;
        } else {
            removeNodes(c.target, c.added);
            insertNodes(c.target, c.removed, c.next);
        }
    }

    function redoChange(c) {
        if (c.type === 'attributes')
            setAttribute(c.target, c.name, c.newValue);
        else if (c.type === 'characterData')
            c.target.data = c.newValue;
        else {
            removeNodes(c.target, c.removed);
            insertNodes(c.target, c.added, c.next);
        }
    }

    function collectStray() {
        if (keep(observer.takeRecords(), null, 'other'))
            openTyping = null;
    }

    function undo() {
        collectStray();
        const step = undoSteps.pop();
        if (!step)
            return false;
        for (let i = step.changes.length - 1; i >= 0; i--)
            undoChange(step.changes[i]);
        observer.takeRecords();
        redoSteps.push(step);
        openTyping = null;
        restoreSelection(step.before);
        version++;
        return true;
    }

    function redo() {
        collectStray();
        const step = redoSteps.pop();
        if (!step)
            return false;
        for (const c of step.changes)
            redoChange(c);
        observer.takeRecords();
        undoSteps.push(step);
        openTyping = null;
        restoreSelection(step.after);
        version++;
        return true;
    }

    // The browser's own edits: typing, deleting, dropping. Undo and redo are ours.
    document.addEventListener('beforeinput', function (e) {
        if (inCommand)
            return;
        if (e.inputType === 'historyUndo' || e.inputType === 'historyRedo') {
            e.preventDefault();
            if (e.inputType === 'historyUndo' ? undo() : redo())
                notify('changed');
            return;
        }
        collectStray();
        beforeEdit = savedSelection();
        // Keys of one kind make one step, a word and the blank after it; other edits are steps of their own.
        const t = e.inputType;
        const joins = t === 'insertText' || t === 'insertCompositionText' || t === 'deleteContentBackward' ||
                      t === 'deleteContentForward';
        editKind = joins ? 'typing:' + (t === 'insertCompositionText' ? 'insertText' : t) : t;
        endsStep = !joins || (t === 'insertText' && /\s/.test(e.data || ''));
        if (!joins)
            openTyping = null;
    }, true);

    document.addEventListener('input', function (e) {
        if (inCommand)
            return;
        if (keep(observer.takeRecords(), beforeEdit, editKind || 'other'))
            notify('changed');
        if (endsStep)
            openTyping = null;
        beforeEdit = null;
    }, true);

    // ---------------------------------------------------------------------------------------------------------------
    // The body's text, and offsets in it, as a mail reader's plain view shows the page: white space collapses, a
    // block starts a line of its own, a paragraph, heading, list, quotation or table stands apart from what is around
    // it by one empty line, and an empty block is an empty line. A table row is one line with its cells parted by
    // tabs; what a cell's own blocks ask for at its start and end stays inside it.

    const kBlocks = new Set(('address article aside blockquote body caption center dd details dir div dl dt fieldset ' +
                             'figcaption figure footer form h1 h2 h3 h4 h5 h6 header hr legend li main menu nav ol p ' +
                             'pre section summary table tbody tfoot thead tr ul').split(' '));
    // Blocks that a page sets apart by a margin: an empty line before and after them.
    const kApart = new Set('address blockquote dl figure h1 h2 h3 h4 h5 h6 menu ol p pre table ul'.split(' '));
    const kLists = new Set(['dir', 'dl', 'menu', 'ol', 'ul']);
    const kHidden = new Set(('head script style title noscript template iframe object embed select textarea audio ' +
                             'video canvas svg math').split(' '));
    const kWhite = /[ \t\n\r\f]+/g;

    function isWhite(c) {
        return c === ' ' || c === '\t' || c === '\n' || c === '\r' || c === '\f';
    }

    // How many line ends a block asks for before and after it: a list inside a list entry stands apart by none.
    function blockBreaks(element) {
        const name = element.localName;
        if (!kApart.has(name))
            return 1;
        if (kLists.has(name) && element.parentElement && element.parentElement.closest('li, dd, dt'))
            return 1;
        return 2;
    }

    // Walks the body. `find`: a boundary point whose offset is wanted; `positions`: sorted offsets whose points are
    // wanted. Returns {text, offset, points}.
    function walkText(find, positions) {
        const parts = [];
        let length = 0;
        let space = true;  // the text so far ends in white space or a line end
        let trailing = 0;  // the line ends that the text so far ends in
        let wanted = 0;    // the line ends that the next text needs before it; none come before the first
        let freshCell = false;  // in a table cell that shows nothing yet, whose blocks start no line
        const blockStarts = [];  // the length of the text where each open block began
        let offset = -1;
        const points = [];
        let next = 0;  // the next of `positions` to place
        let lastText = null;

        function push(s) {
            if (!s)
                return;
            parts.push(s);
            length += s.length;
            const kept = s.replace(/\n+$/, '');
            trailing = kept.length === 0 ? trailing + s.length : s.length - kept.length;
        }
        function want(count) {
            if (!freshCell)
                wanted = Math.max(wanted, count);
            space = true;
        }
        // The line ends that are wanted, written before what follows.
        function flush() {
            if (length > 0)
                while (trailing < wanted)
                    push('\n');
            wanted = 0;
        }
        // Where the next text will begin.
        function here() {
            return length > 0 ? length + Math.max(0, wanted - trailing) : 0;
        }
        function lineEnd() {
            flush();
            push('\n');
            space = true;
            freshCell = false;
        }
        function text(node, pre) {
            const data = node.data;
            let s;
            if (pre) {
                s = data.replace(/\u00a0/g, ' ');
            } else {
                // A fixed blank reads as a blank: the offsets stay, one character for one.
                s = data.replace(kWhite, ' ').replace(/\u00a0/g, ' ');
                if (space && s.startsWith(' '))
                    s = s.slice(1);
            }
            if (s) {
                flush();
                freshCell = false;
            }
            const start = s ? length : here();
            const startSpace = space;
            if (s)
                space = pre ? false : s.endsWith(' ');
            if (find && find[0] === node && offset < 0) {
                offset = start + emittedBefore(data, find[1], startSpace, pre);
                inText = true;
            }
            if (positions) {
                while (next < positions.length && positions[next] <= start + s.length) {
                    points.push([node, nodeIndex(data, positions[next] - start, startSpace, pre)]);
                    next++;
                }
            }
            push(s);
            lastText = node;
        }
        // Looking for one point inside a text node only, the walk ends once it is found: nothing that follows can
        // change the text before it.
        let inText = false;  // the point lies inside a text node, where line ends that follow cannot move it
        const done = () => inText && !positions;
        function visit(node, pre) {
            if (done())
                return;
            if (node.nodeType === Node.TEXT_NODE) {
                text(node, pre);
                return;
            }
            if (node.nodeType !== Node.ELEMENT_NODE)
                return;
            const name = node.localName;
            if (kHidden.has(name) || node.hasAttribute('hidden')) {
                if (find && offset < 0 && node.contains(find[0]))
                    offset = here();
                return;
            }
            if (name === 'br') {
                if (find && find[0] === node && offset < 0)
                    offset = here();
                if (!isPlaceholder(node))
                    lineEnd();
                else if (!freshCell && blockStarts.length && blockStarts[blockStarts.length - 1] === length &&
                         !isCell(node.parentElement))
                    lineEnd();  // the only thing in its block: the block is an empty line
                return;
            }
            const block = kBlocks.has(name);
            const breaks = block ? blockBreaks(node) : 0;
            if (block) {
                want(breaks);
                blockStarts.push(length);
            }
            const cell = isCell(node);
            let cellStart = 0;
            let wantedBefore = 0;
            if (cell) {
                if (node.previousElementSibling) {
                    flush();
                    push('\t');
                    space = true;
                }
                freshCell = true;
                cellStart = length;
                wantedBefore = wanted;
            }
            const inPre = pre || name === 'pre' || name === 'textarea';
            const children = node.childNodes;
            for (let i = 0; i < children.length && !done(); i++) {
                if (find && find[0] === node && find[1] === i && offset < 0)
                    offset = here();
                visit(children[i], inPre);
            }
            if (find && find[0] === node && find[1] >= children.length && offset < 0)
                offset = here();
            if (cell) {
                // An empty cell leaves the row's line end to the cell that follows.
                wanted = length === cellStart ? wantedBefore : 0;
                freshCell = false;
                space = true;
            }
            if (block) {
                blockStarts.pop();
                want(breaks);
            }
        }
        const body = document.body;
        if (body)
            visit(body, false);
        let all = parts.join('');
        while (all.endsWith('\n'))
            all = all.slice(0, -1);
        if (positions) {
            while (next < positions.length) {
                points.push(null);  // beyond the end
                next++;
            }
        }
        if (done())
            return {text: null, offset: offset, points: points};  // the text was not walked to its end
        return {text: all, offset: offset < 0 ? all.length : Math.min(offset, all.length), points: points};
    }

    function isCell(element) {
        return !!element && (element.localName === 'td' || element.localName === 'th');
    }

    // A line break that only keeps an empty block open, as the last thing in it, shows no line of its own.
    function isPlaceholder(br) {
        let next = br.nextSibling;
        while (next && next.nodeType === Node.TEXT_NODE && !next.data.replace(kWhite, ''))
            next = next.nextSibling;
        if (next)
            return false;
        const parent = br.parentElement;
        return !!parent && (kBlocks.has(parent.localName) || parent.localName === 'td' || parent.localName === 'th');
    }

    // How many characters of the collapsed text come before `index` of the node's data.
    function emittedBefore(data, index, space, pre) {
        if (pre)
            return Math.min(index, data.length);
        let count = 0;
        for (let i = 0; i < index && i < data.length; i++) {
            if (isWhite(data[i])) {
                if (!space) {
                    count++;
                    space = true;
                }
            } else {
                count++;
                space = false;
            }
        }
        return count;
    }

    // The index in the node's data where `count` characters of its collapsed text lie before.
    function nodeIndex(data, count, space, pre) {
        if (pre)
            return Math.min(count, data.length);
        let emitted = 0;
        for (let i = 0; i < data.length; i++) {
            if (emitted >= count)
                return i;
            if (isWhite(data[i])) {
                if (!space) {
                    emitted++;
                    space = true;
                }
            } else {
                emitted++;
                space = false;
            }
        }
        return data.length;
    }

    function endPoint() {
        const body = document.body || document.documentElement;
        return [body, body.childNodes.length];
    }

    function pointsOf(positions) {
        const sorted = positions.map((p, i) => [Math.max(0, p), i]).sort((a, b) => a[0] - b[0]);
        const walk = walkText(null, sorted.map(p => p[0]));
        const result = new Array(positions.length);
        sorted.forEach((p, k) => result[p[1]] = walk.points[k] || endPoint());
        return result;
    }

    function setCaret(position) {
        const [node, index] = pointsOf([position])[0];
        const r = document.createRange();
        r.setStart(node, index);
        r.collapse(true);
        select(r);
    }

    function selectRange(start, length) {
        const [a, b] = pointsOf([start, start + Math.max(0, length)]);
        const r = document.createRange();
        r.setStart(a[0], a[1]);
        r.setEnd(b[0], b[1]);
        select(r);
        scrollToSelection();
    }

    function scrollToSelection() {
        const s = getSelection();
        if (!s.rangeCount)
            return;
        const rect = s.getRangeAt(0).getBoundingClientRect();
        if (rect.top < 0 || rect.bottom > window.innerHeight)
            window.scrollBy(0, rect.top - window.innerHeight / 3);
    }

    function caretToEnd() {
        const [node, index] = endPoint();
        const r = document.createRange();
        r.setStart(node, index);
        r.collapse(true);
        select(r);
    }

    // ---------------------------------------------------------------------------------------------------------------
    // Reading the document.

    function source() {
        const parts = [];
        for (const node of document.childNodes) {
            if (node.nodeType === Node.DOCUMENT_TYPE_NODE) {
                let s = '<!DOCTYPE ' + node.name;
                if (node.publicId)
                    s += ' PUBLIC "' + node.publicId + '"';
                if (node.systemId)
                    s += (node.publicId ? ' "' : ' SYSTEM "') + node.systemId + '"';
                parts.push(s + '>');
            } else if (node.nodeType === Node.COMMENT_NODE) {
                parts.push('<!--' + node.data + '-->');
            } else if (node.nodeType === Node.ELEMENT_NODE) {
                parts.push(node.outerHTML);
            }
        }
        return parts.join('\n');
    }

    const kCharsetInContent = /charset\s*=\s*["']?([^"';\s]+)/i;

    function charsetElement() {
        for (const meta of document.querySelectorAll('meta')) {
            if (meta.hasAttribute('charset'))
                return meta;
            if ((meta.getAttribute('http-equiv') || '').toLowerCase() === 'content-type' &&
                kCharsetInContent.test(meta.getAttribute('content') || ''))
                return meta;
        }
        return null;
    }

    function declaredCharset() {
        const meta = charsetElement();
        if (!meta)
            return '';
        if (meta.hasAttribute('charset'))
            return meta.getAttribute('charset').trim();
        return (meta.getAttribute('content').match(kCharsetInContent) || ['', ''])[1];
    }

    function setCharset(charset) {
        if (declaredCharset().toLowerCase() === charset.toLowerCase())
            return;  // the same character set leaves the document as it is
        let meta = charsetElement();
        if (!charset) {
            if (meta)
                meta.remove();
            return;
        }
        if (meta && meta.hasAttribute('charset')) {
            meta.setAttribute('charset', charset);
        } else if (meta) {
            const content = meta.getAttribute('content');
            meta.setAttribute('content', content.replace(kCharsetInContent, 'charset=' + charset));
        } else {
            meta = document.createElement('meta');
            meta.setAttribute('http-equiv', 'Content-Type');
            meta.setAttribute('content', 'text/html; charset=' + charset);
            let head = document.head;
            if (!head) {
                head = document.createElement('head');
                document.documentElement.insertBefore(head, document.documentElement.firstChild);
            }
            head.insertBefore(meta, head.firstChild);
        }
    }

    function currentRange() {
        const s = getSelection();
        if (s.rangeCount && document.documentElement.contains(s.getRangeAt(0).startContainer))
            return s.getRangeAt(0);
        const r = document.createRange();
        const [node, index] = endPoint();
        r.setStart(node, index);
        r.collapse(true);
        return r;
    }

    function elementAt(node) {
        return node && node.nodeType === Node.ELEMENT_NODE ? node : node ? node.parentElement : null;
    }

    // The picture that the selection holds exactly, as a click selects it.
    function selectedPicture() {
        const s = getSelection();
        if (!s.rangeCount)
            return null;
        const r = s.getRangeAt(0);
        if (r.startContainer !== r.endContainer || r.endOffset !== r.startOffset + 1 ||
            r.startContainer.nodeType !== Node.ELEMENT_NODE)
            return null;
        const node = r.startContainer.childNodes[r.startOffset];
        return node && node.localName === 'img' ? node : null;
    }

    function numberAttribute(element, name) {
        if (!element.hasAttribute(name))
            return -1;
        const n = parseInt(element.getAttribute(name), 10);
        return isNaN(n) ? -1 : n;
    }

    function colorText(value) {
        const m = /rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(value || '');
        if (!m)
            return value || '';
        return '#' + [m[1], m[2], m[3]].map(n => (+n).toString(16).padStart(2, '0')).join('');
    }

    function rectOf(rect) {
        return [rect.left, rect.top, rect.width, rect.height];
    }

    function pictureState() {
        const img = selectedPicture();
        if (!img)
            return {selected: false};
        return {
            selected: true, src: img.getAttribute('src') || '', width: img.width, height: img.height,
            alt: img.getAttribute('alt') || '', align: img.getAttribute('align') || '',
            title: img.getAttribute('title') || '', border: numberAttribute(img, 'border'),
            hspace: numberAttribute(img, 'hspace'), vspace: numberAttribute(img, 'vspace'),
            rect: rectOf(img.getBoundingClientRect()),
        };
    }

    function query(command) {
        try {
            return document.queryCommandState(command);
        } catch (e) {
            return false;
        }
    }

    function queryValue(command) {
        try {
            return document.queryCommandValue(command) || '';
        } catch (e) {
            return '';
        }
    }

    const kCommandNames = {
        bold: 'bold', italic: 'italic', underline: 'underline', alignLeft: 'justifyLeft',
        alignCenter: 'justifyCenter', alignRight: 'justifyRight', alignJustify: 'justifyFull',
        bullets: 'insertUnorderedList', numbering: 'insertOrderedList', indent: 'indent', unindent: 'outdent',
        fontName: 'fontName', fontSize: 'fontSize', foreColor: 'foreColor', backColor: 'backColor',
        removeFormat: 'removeFormat', createLink: 'createLink', unlink: 'unlink', insertRule: 'insertHorizontalRule',
        selectAll: 'selectAll',
    };

    function enabledCommands() {
        const enabled = {};
        for (const [ours, theirs] of Object.entries(kCommandNames)) {
            let on = false;
            try {
                on = document.queryCommandEnabled(theirs);
            } catch (e) {
            }
            enabled[ours] = ours === 'selectAll' ? true : !readOnly && on;
        }
        enabled.stripBlankLines = !readOnly;
        return enabled;
    }

    function selectionState() {
        const s = getSelection();
        const state = {has: false, text: '', html: '', caret: 0, bold: false, italic: false, underline: false,
                       bullets: false, numbering: false, align: 1, font: '', size: 0, color: '', link: ''};
        if (!s.rangeCount)
            return state;
        const r = s.getRangeAt(0);
        state.has = !r.collapsed;
        if (state.has) {
            state.text = s.toString();
            const holder = document.createElement('div');
            holder.appendChild(r.cloneContents());
            state.html = holder.innerHTML;
        }
        state.caret = walkText([r.startContainer, r.startOffset], null).offset;
        state.bold = query('bold');
        state.italic = query('italic');
        state.underline = query('underline');
        state.bullets = query('insertUnorderedList');
        state.numbering = query('insertOrderedList');
        state.align = query('justifyCenter') ? 2 : query('justifyRight') ? 3 : query('justifyFull') ? 4 : 1;
        state.font = queryValue('fontName').replace(/^["']|["']$/g, '');
        state.size = parseInt(queryValue('fontSize'), 10) || 0;
        state.color = colorText(queryValue('foreColor'));
        const link = elementAt(r.startContainer) && elementAt(r.startContainer).closest('a[href]');
        state.link = link ? link.getAttribute('href') : '';
        return state;
    }

    // ---------------------------------------------------------------------------------------------------------------
    // Tables. A table's grid gives every slot of its rows and columns the cell that covers it.

    function rowsOf(table) {
        return Array.from(table.rows).filter(row => row.closest('table') === table);
    }

    function gridOf(table) {
        const rows = rowsOf(table);
        const grid = rows.map(() => []);
        const where = new Map();  // cell -> {row, col}
        rows.forEach((row, r) => {
            let c = 0;
            for (const cell of row.cells) {
                while (grid[r][c])
                    c++;
                where.set(cell, {row: r, col: c});
                for (let dr = 0; dr < Math.max(1, cell.rowSpan) && r + dr < rows.length; dr++)
                    for (let dc = 0; dc < Math.max(1, cell.colSpan); dc++)
                        grid[r + dr][c + dc] = cell;
                c += Math.max(1, cell.colSpan);
            }
        });
        const columns = Math.max(0, ...grid.map(line => line.length));
        return {rows: rows, grid: grid, where: where, columns: columns};
    }

    function spanOf(g, cell) {
        const at = g.where.get(cell);
        const rowSpan = Math.min(Math.max(1, cell.rowSpan), g.rows.length - at.row);
        return {row: at.row, col: at.col, lastRow: at.row + rowSpan - 1, lastCol: at.col + Math.max(1, cell.colSpan) - 1};
    }

    function caretCell() {
        const s = getSelection();
        if (!s.rangeCount)
            return null;
        const element = elementAt(s.getRangeAt(0).startContainer);
        const cell = element && element.closest('td, th');
        return cell && cell.closest('table') ? cell : null;
    }

    function caretTable() {
        const cell = caretCell();
        if (cell)
            return cell.closest('table');
        const s = getSelection();
        const element = s.rangeCount ? elementAt(s.getRangeAt(0).startContainer) : null;
        const picked = s.rangeCount && !s.getRangeAt(0).collapsed ? s.getRangeAt(0) : null;
        if (picked && picked.startContainer === picked.endContainer && picked.endOffset === picked.startOffset + 1) {
            const node = picked.startContainer.childNodes[picked.startOffset];
            if (node && node.localName === 'table')
                return node;
        }
        return element ? element.closest('table') : null;
    }

    function newCellLike(cell) {
        const made = cell.cloneNode(false);
        made.removeAttribute('rowspan');
        made.removeAttribute('colspan');
        made.removeAttribute('id');
        made.appendChild(document.createElement('br'));
        return made;
    }

    // Puts the cell into its row before the first cell that starts right of the column.
    function placeInRow(g, r, cell, column) {
        const row = g.rows[r];
        for (const other of row.cells) {
            if (g.where.get(other) && g.where.get(other).col > column) {
                row.insertBefore(cell, other);
                return;
            }
        }
        row.appendChild(cell);
    }

    function canMergeRight(g, cell) {
        const a = spanOf(g, cell);
        const other = g.grid[a.row][a.lastCol + 1];
        if (!other)
            return null;
        const b = spanOf(g, other);
        return b.row === a.row && b.lastRow === a.lastRow ? other : null;
    }

    function canMergeDown(g, cell) {
        const a = spanOf(g, cell);
        const line = g.grid[a.lastRow + 1];
        const other = line ? line[a.col] : null;
        if (!other)
            return null;
        const b = spanOf(g, other);
        return b.col === a.col && b.lastCol === a.lastCol ? other : null;
    }

    function isEmptyCell(cell) {
        return !cell.textContent.replace(/[\s\u00a0]/g, '') && !cell.querySelector('img, table, hr, input');
    }

    function moveContent(from, to) {
        if (isEmptyCell(from))
            return;
        if (isEmptyCell(to))
            while (to.firstChild)
                to.removeChild(to.firstChild);
        else
            to.appendChild(document.createElement('br'));
        while (from.firstChild)
            to.appendChild(from.firstChild);
    }

    function caretInto(cell) {
        if (!cell)
            return;
        const r = document.createRange();
        r.selectNodeContents(cell);
        r.collapse(true);
        select(r);
    }

    function removeTable(table) {
        const r = document.createRange();
        r.setStartBefore(table);
        r.collapse(true);
        table.remove();
        select(r);
    }

    const tableCommands = {
        insertRowAbove(g, cell) { return insertRow(g, spanOf(g, cell).row, true); },
        insertRowBelow(g, cell) { return insertRow(g, spanOf(g, cell).lastRow, false); },
        insertColumnLeft(g, cell) { return insertColumn(g, spanOf(g, cell).col, true); },
        insertColumnRight(g, cell) { return insertColumn(g, spanOf(g, cell).lastCol, false); },
        deleteRow(g, cell) {
            const a = spanOf(g, cell);
            const table = cell.closest('table');
            if (a.row === 0 && a.lastRow === g.rows.length - 1)
                return removeTable(table);
            const done = new Set();
            for (let r = a.row; r <= a.lastRow; r++) {
                for (let c = 0; c < g.grid[r].length; c++) {
                    const other = g.grid[r][c];
                    if (!other || done.has(other))
                        continue;
                    done.add(other);
                    const b = spanOf(g, other);
                    const overlap = Math.min(b.lastRow, a.lastRow) - Math.max(b.row, a.row) + 1;
                    if (b.row >= a.row && b.lastRow > a.lastRow) {
                        // It goes on below the deleted rows: it moves down into the next row that stays.
                        const rows = b.lastRow - a.lastRow;
                        if (rows > 1)
                            other.rowSpan = rows;
                        else
                            other.removeAttribute('rowspan');
                        placeInRow(g, a.lastRow + 1, other, b.col - 0.5);
                    } else if (b.row < a.row) {
                        // It begins above: it loses the deleted rows.
                        const rows = b.lastRow - b.row + 1 - overlap;
                        if (rows > 1)
                            other.rowSpan = rows;
                        else
                            other.removeAttribute('rowspan');
                    }
                }
            }
            const stays = g.rows[a.lastRow + 1] || g.rows[a.row - 1];
            for (let r = a.lastRow; r >= a.row; r--)
                g.rows[r].remove();
            caretInto(stays && stays.cells[0]);
        },
        deleteColumn(g, cell) {
            const a = spanOf(g, cell);
            const table = cell.closest('table');
            if (a.col === 0 && a.lastCol >= g.columns - 1)
                return removeTable(table);
            const done = new Set();
            for (let r = 0; r < g.grid.length; r++) {
                for (let c = a.col; c <= a.lastCol; c++) {
                    const other = g.grid[r][c];
                    if (!other || done.has(other))
                        continue;
                    done.add(other);
                    const b = spanOf(g, other);
                    if (b.col >= a.col && b.lastCol <= a.lastCol) {
                        other.remove();
                    } else {
                        const overlap = Math.min(b.lastCol, a.lastCol) - Math.max(b.col, a.col) + 1;
                        other.colSpan = Math.max(1, other.colSpan - overlap);
                        if (other.colSpan === 1)
                            other.removeAttribute('colspan');
                    }
                }
            }
            for (const row of g.rows)
                if (!row.cells.length)
                    row.remove();
            const line = g.grid[a.row];
            const stays = line[a.lastCol + 1] || line[a.col - 1];
            if (stays && stays.isConnected)
                caretInto(stays);
            if (!table.rows.length)
                removeTable(table);
        },
        deleteTable(g, cell) { removeTable(cell.closest('table')); },
        // A new cell before the caret's cell in its row; the cells after it move one place right.
        insertCell(g, cell) {
            const made = newCellLike(cell);
            cell.before(made);
            caretInto(made);
        },
        // The caret's cell leaves its row; the cells after it move one place left. A row left empty goes too, and
        // the last cell of a table takes the table with it.
        deleteCell(g, cell) {
            const table = cell.closest('table');
            const row = cell.parentElement;
            const stays = cell.nextElementSibling || cell.previousElementSibling;
            cell.remove();
            if (stays) {
                caretInto(stays);
                return;
            }
            const rows = rowsOf(table);
            const at = rows.indexOf(row);
            const neighbour = rows[at + 1] || rows[at - 1];
            row.remove();
            if (!rowsOf(table).length)
                return removeTable(table);
            caretInto(neighbour && neighbour.cells[0]);
        },
        mergeRight(g, cell) {
            const other = canMergeRight(g, cell);
            if (!other)
                return;
            moveContent(other, cell);
            cell.colSpan = Math.max(1, cell.colSpan) + Math.max(1, other.colSpan);
            other.remove();
            caretInto(cell);
        },
        mergeDown(g, cell) {
            const other = canMergeDown(g, cell);
            if (!other)
                return;
            const a = spanOf(g, cell), b = spanOf(g, other);
            moveContent(other, cell);
            cell.rowSpan = b.lastRow - a.row + 1;
            other.remove();
            caretInto(cell);
        },
        splitCell(g, cell) {
            const a = spanOf(g, cell);
            if (a.row === a.lastRow && a.col === a.lastCol)
                return;
            cell.removeAttribute('rowspan');
            cell.removeAttribute('colspan');
            let after = cell;
            for (let c = a.col + 1; c <= a.lastCol; c++) {
                const made = newCellLike(cell);
                after.after(made);
                after = made;
            }
            for (let r = a.row + 1; r <= a.lastRow; r++)
                for (let c = a.lastCol; c >= a.col; c--)
                    placeInRow(g, r, newCellLike(cell), a.col - 0.5);
            caretInto(cell);
        },
    };

    // A new row above or below row r; cells that reach across the new row grow instead.
    function insertRow(g, r, above) {
        const row = g.rows[r];
        const made = row.cloneNode(false);
        made.removeAttribute('id');
        const done = new Set();
        for (let c = 0; c < g.columns;) {
            const cell = g.grid[r][c];
            if (!cell) {
                made.appendChild(document.createElement('td')).appendChild(document.createElement('br'));
                c++;
                continue;
            }
            const a = spanOf(g, cell);
            const across = above ? a.row < r : a.lastRow > r;
            if (across) {
                if (!done.has(cell))
                    cell.rowSpan = a.lastRow - a.row + 2;
                done.add(cell);
            } else {
                const fresh = newCellLike(cell);
                if (a.lastCol > a.col)
                    fresh.colSpan = a.lastCol - a.col + 1;
                made.appendChild(fresh);
            }
            c = a.lastCol + 1;
        }
        if (above)
            row.before(made);
        else
            row.after(made);
        caretInto(made.cells[0]);
    }

    // A new column left or right of column c; cells that reach across it grow instead.
    function insertColumn(g, c, left) {
        const done = new Set();
        let first = null;
        for (let r = 0; r < g.rows.length; r++) {
            const cell = g.grid[r][c];
            if (!cell) {
                const fresh = document.createElement('td');
                fresh.appendChild(document.createElement('br'));
                g.rows[r].appendChild(fresh);
                continue;
            }
            if (done.has(cell))
                continue;
            done.add(cell);
            const a = spanOf(g, cell);
            const across = left ? a.col < c : a.lastCol > c;
            if (across) {
                cell.colSpan = a.lastCol - a.col + 2;
            } else {
                const fresh = newCellLike(cell);
                if (a.lastRow > a.row)
                    fresh.rowSpan = a.lastRow - a.row + 1;
                if (left)
                    cell.before(fresh);
                else
                    cell.after(fresh);
                if (!first)
                    first = fresh;
            }
        }
        caretInto(first);
    }

    function tableState() {
        const table = caretTable();
        if (!table)
            return {inTable: false};
        const g = gridOf(table);
        const cell = caretCell();
        const state = {
            inTable: true, rows: g.rows.length, columns: g.columns, width: table.getAttribute('width') || '',
            border: numberAttribute(table, 'border'), cellPadding: numberAttribute(table, 'cellpadding'),
            cellSpacing: numberAttribute(table, 'cellspacing'), align: table.getAttribute('align') || '',
            backColor: table.getAttribute('bgcolor') || '', borderColor: table.getAttribute('bordercolor') || '',
            background: table.getAttribute('background') || '', caption: table.caption ? table.caption.textContent : '',
            row: -1, column: -1, merged: false, mergeRight: false, mergeDown: false, cell: null,
        };
        if (cell && g.where.has(cell)) {
            const a = spanOf(g, cell);
            state.row = a.row;
            state.column = a.col;
            state.merged = a.lastRow > a.row || a.lastCol > a.col;
            state.mergeRight = !!canMergeRight(g, cell);
            state.mergeDown = !!canMergeDown(g, cell);
            state.cell = {
                width: cell.getAttribute('width') || '', height: cell.getAttribute('height') || '',
                align: cell.getAttribute('align') || '', vAlign: cell.getAttribute('valign') || '',
                backColor: cell.getAttribute('bgcolor') || '', background: cell.getAttribute('background') || '',
                borderColor: cell.getAttribute('bordercolor') || '',
                noWrap: cell.hasAttribute('nowrap'), header: cell.localName === 'th',
            };
        }
        return state;
    }

    function setOrRemove(element, name, value) {
        if (value === undefined)
            return;
        if (value === null || value === '' || value === -1)
            element.removeAttribute(name);
        else if (element.getAttribute(name) !== String(value))
            element.setAttribute(name, String(value));
    }

    function setTableAttributes(a) {
        const table = caretTable();
        if (!table)
            return false;
        let g = gridOf(table);
        // Rows and columns are added at the end and taken away from the end.
        if (a.rows > 0) {
            while (g.rows.length < a.rows) {
                insertRow(g, g.rows.length - 1, false);
                g = gridOf(table);
            }
            while (g.rows.length > a.rows && g.rows.length > 1) {
                tableCommands.deleteRow(g, g.grid[g.rows.length - 1][0] || g.rows[g.rows.length - 1].cells[0]);
                g = gridOf(table);
            }
        }
        if (a.columns > 0) {
            while (g.columns < a.columns) {
                insertColumn(g, g.columns - 1, false);
                g = gridOf(table);
            }
            while (g.columns > a.columns && g.columns > 1) {
                const last = g.grid.map(line => line[g.columns - 1]).find(cell => cell);
                tableCommands.deleteColumn(g, last);
                g = gridOf(table);
            }
        }
        setTableElementAttributes(table, a);
        if (a.caption !== undefined) {
            if (a.caption) {
                const caption = table.caption || table.createCaption();
                if (caption.textContent !== a.caption)
                    caption.textContent = a.caption;
            } else if (table.caption) {
                table.deleteCaption();
            }
        }
        caretInto(table.rows[0] && table.rows[0].cells[0]);
        return true;
    }

    function setCellAttributes(a) {
        const cell = caretCell();
        if (!cell)
            return false;
        setOrRemove(cell, 'width', a.width);
        setOrRemove(cell, 'height', a.height);
        setOrRemove(cell, 'align', a.align);
        setOrRemove(cell, 'valign', a.vAlign);
        setOrRemove(cell, 'bgcolor', a.backColor);
        setOrRemove(cell, 'bordercolor', a.borderColor);
        setOrRemove(cell, 'background', a.background);
        if (a.noWrap !== undefined && a.noWrap !== cell.hasAttribute('nowrap')) {
            if (a.noWrap)
                cell.setAttribute('nowrap', '');
            else
                cell.removeAttribute('nowrap');
        }
        return true;
    }

    function setTableElementAttributes(table, a) {
        setOrRemove(table, 'width', a.width);
        setOrRemove(table, 'border', a.border);
        setOrRemove(table, 'cellpadding', a.cellPadding);
        setOrRemove(table, 'cellspacing', a.cellSpacing);
        setOrRemove(table, 'align', a.align);
        setOrRemove(table, 'bgcolor', a.backColor);
        setOrRemove(table, 'bordercolor', a.borderColor);
        setOrRemove(table, 'background', a.background);
    }

    // A new table of empty cells at the caret, with the caret in its first cell.
    function insertTable(t, c) {
        const table = document.createElement('table');
        setTableElementAttributes(table, t);
        if (t.caption)
            table.createCaption().textContent = t.caption;
        const body = table.createTBody();
        for (let r = 0; r < Math.max(1, t.rows); r++) {
            const row = body.insertRow();
            for (let k = 0; k < Math.max(1, t.columns); k++) {
                const cell = row.insertCell();
                setOrRemove(cell, 'width', c.width);
                setOrRemove(cell, 'height', c.height);
                setOrRemove(cell, 'align', c.align);
                setOrRemove(cell, 'valign', c.vAlign);
                setOrRemove(cell, 'bgcolor', c.backColor);
                setOrRemove(cell, 'bordercolor', c.borderColor);
                setOrRemove(cell, 'background', c.background);
                if (c.noWrap)
                    cell.setAttribute('nowrap', '');
                cell.appendChild(document.createElement('br'));
            }
        }
        const inserted = insertHtml(table.outerHTML);
        const made = inserted.find(node => node.localName === 'table');
        caretInto(made && made.rows[0] && made.rows[0].cells[0]);
    }

    // ---------------------------------------------------------------------------------------------------------------
    // Inserting. Our own insertion keeps the markup exactly as given, where the browser's command would rewrite its
    // styles; a block that lands inside a paragraph splits the paragraph, as the parser would have it.

    const kInlineOnly = new Set('p h1 h2 h3 h4 h5 h6 address'.split(' '));
    const kBlockish = new Set([...kBlocks, 'table', 'tr', 'td', 'th', 'hr', 'p', 'div', 'ul', 'ol', 'li']);

    function insertHtml(html) {
        const r = currentRange();
        r.deleteContents();
        const fragment = r.createContextualFragment(html);
        const nodes = Array.from(fragment.childNodes);
        if (!nodes.length)
            return nodes;
        const hasBlock = nodes.some(n => n.nodeType === Node.ELEMENT_NODE && kBlockish.has(n.localName));
        if (hasBlock) {
            let holder = elementAt(r.startContainer);
            holder = holder && holder.closest(Array.from(kInlineOnly).join(','));
            if (holder && holder !== document.body) {
                const tail = document.createRange();
                tail.setStart(r.startContainer, r.startOffset);
                tail.setEndAfter(holder);
                const rest = tail.extractContents();
                holder.after(rest);
                const second = holder.nextSibling;
                if (second && second.nodeType === Node.ELEMENT_NODE && isEmptyCell(second))
                    second.remove();
                r.setStartAfter(holder);
                r.collapse(true);
                if (isEmptyCell(holder)) {
                    r.setStartBefore(holder);
                    r.collapse(true);
                    holder.remove();
                }
            }
        }
        r.insertNode(fragment);
        const last = nodes[nodes.length - 1];
        const after = document.createRange();
        if (last.parentNode) {
            after.setStartAfter(last);
            after.collapse(true);
            select(after);
        }
        return nodes;
    }

    function execCommand(name, value) {
        document.execCommand(name, false, value === undefined ? null : value);
    }

    function stripBlankLines() {
        for (const element of Array.from(document.body.querySelectorAll('p, div'))) {
            if (!element.isConnected || element.querySelector('img, table, hr, input, iframe, object, embed, video'))
                continue;
            if (element.textContent.replace(/[\s\u00a0]/g, '') === '')
                element.remove();
        }
    }

    function setPictureAttributes(p) {
        const img = selectedPicture();
        if (!img)
            return false;
        if (p.src && img.getAttribute('src') !== p.src)
            img.setAttribute('src', p.src);
        // A size that stays as shown adds no attribute; a new one is written whole.
        const resized = (p.width > 0 && p.width !== img.width) || (p.height > 0 && p.height !== img.height);
        if (p.width > 0 && (resized || img.hasAttribute('width')))
            setOrRemove(img, 'width', p.width);
        if (p.height > 0 && (resized || img.hasAttribute('height')))
            setOrRemove(img, 'height', p.height);
        setOrRemove(img, 'alt', p.alt);
        setOrRemove(img, 'align', p.align);
        setOrRemove(img, 'title', p.title);
        setOrRemove(img, 'border', p.border);
        setOrRemove(img, 'hspace', p.hspace);
        setOrRemove(img, 'vspace', p.vspace);
        return true;
    }

    function replacePictureSource(from, to) {
        for (const img of document.querySelectorAll('img'))
            if (img.getAttribute('src') === from)
                img.setAttribute('src', to);
    }

    function selectPicture(img) {
        const r = document.createRange();
        r.selectNode(img);
        select(r);
    }

    // ---------------------------------------------------------------------------------------------------------------
    // Marks drawn over the document: spelling marks, and the table grid of borderless tables.

    let markRanges = [];
    let markPositions = [];

    function setMarks(ranges) {
        markPositions = ranges;
        markRanges = [];
        if (!ranges.length)
            return;
        const flat = [];
        for (const [start, length] of ranges)
            flat.push(start, start + length);
        const points = pointsOf(flat);
        for (let i = 0; i < ranges.length; i++) {
            try {
                const r = document.createRange();
                r.setStart(points[2 * i][0], points[2 * i][1]);
                r.setEnd(points[2 * i + 1][0], points[2 * i + 1][1]);
                markRanges.push(r);
            } catch (e) {
            }
        }
    }

    function markRects() {
        const rects = [];
        const height = window.innerHeight;
        for (const r of markRanges) {
            for (const rect of r.getClientRects()) {
                if (rect.bottom >= 0 && rect.top <= height && rect.width > 0)
                    rects.push(rectOf(rect));
            }
        }
        return rects;
    }

    const gridSheet = new CSSStyleSheet();
    gridSheet.replaceSync('table:not([border]) td, table:not([border]) th, table[border="0"] td, ' +
                          'table[border="0"] th { outline: 1px dotted #a0a0a0; outline-offset: -1px; }');
    const editSheet = new CSSStyleSheet();
    // A selected picture shows our frame and handles rather than the browser's tint. Pictures show as they are stored,
    // not turned by their EXIF orientation: the picture commands work on the stored pixels, and a crop or a turn must
    // match what the user sees.
    editSheet.replaceSync('html { image-orientation: none; } img { cursor: default; } ' +
                          'img::selection { background-color: transparent; }');

    function setGrid(on) {
        document.adoptedStyleSheets = on ? [editSheet, gridSheet] : [editSheet];
    }

    // ---------------------------------------------------------------------------------------------------------------
    // Events of the user.

    // Typing after the caret was moved is a step of its own.
    document.addEventListener('keydown', function (e) {
        if (/^(Arrow|Page|Home$|End$|Escape$)/.test(e.key))
            openTyping = null;
    }, true);

    document.addEventListener('mousedown', function (e) {
        openTyping = null;
        if (e.button !== 0 && e.button !== 2)
            return;
        const target = e.target;
        if (target && target.localName === 'img' && document.documentElement.contains(target)) {
            if (!readOnly) {
                e.preventDefault();
                selectPicture(target);
            }
            notify('picture');
        }
    }, true);

    document.addEventListener('paste', function (e) {
        e.preventDefault();
        if (readOnly)
            return;
        const data = e.clipboardData;
        notify('paste', JSON.stringify({html: data ? data.getData('text/html') : '',
                                        text: data ? data.getData('text/plain') : ''}));
    }, true);

    document.addEventListener('selectionchange', function () {
        notify('selection');
    });

    window.addEventListener('scroll', function () {
        if (markRanges.length || selectedPicture())
            notify('scroll');
    }, true);
    window.addEventListener('resize', function () {
        notify('scroll');
    });

    // The address of the link under the mouse, as the document writes it; empty when the mouse left the link.
    let hoveredLink = '';
    document.addEventListener('mousemove', function (e) {
        if (e.buttons)
            return;
        const link = e.target && e.target.closest && e.target.closest('a[href]');
        const address = link ? link.getAttribute('href') : '';
        if (address !== hoveredLink) {
            hoveredLink = address;
            notify('link', address);
        }
    }, true);

    // Links never open: a click in the document is for editing, and a shown message leads nowhere by itself.
    document.addEventListener('click', function (e) {
        const link = e.target && e.target.closest && e.target.closest('a[href]');
        if (link)
            e.preventDefault();
    }, true);
    document.addEventListener('submit', function (e) {
        e.preventDefault();
    }, true);

    // ---------------------------------------------------------------------------------------------------------------
    // What the program calls. Each call answers with the mirror: what changed of the document, the selection and
    // the rest of its state.

    const ops = {
        start(options) {
            readOnly = !!options.readOnly;
            document.designMode = readOnly ? 'off' : 'on';
            try {
                document.execCommand('styleWithCSS', false, false);
            } catch (e) {
            }
            try {
                document.execCommand('defaultParagraphSeparator', false, 'div');
            } catch (e) {
            }
            setGrid(!!options.grid);
            observer.observe(document, {subtree: true, childList: true, attributes: true, attributeOldValue: true,
                                        characterData: true, characterDataOldValue: true});
            sentVersion = -1;
        },
        setReadOnly(on) {
            readOnly = on;
            document.designMode = on ? 'off' : 'on';
        },
        setGrid: setGrid,
        insertHtml(html) {
            // A table put in on its own takes the caret into its first cell, where the user writes next.
            const nodes = insertHtml(html);
            const tables = nodes.filter(n => n.localName === 'table');
            if (tables.length === 1 && nodes.every(n => n === tables[0] ||
                                                   (n.nodeType === Node.TEXT_NODE && !n.textContent.trim())))
                caretInto(tables[0].rows[0] && tables[0].rows[0].cells[0]);
        },
        insertTable: insertTable,
        insertText(text) { execCommand('insertText', text); },
        setCaret: setCaret,
        caretToEnd: caretToEnd,
        selectRange: selectRange,
        exec(name, value) {
            if (name === 'stripBlankLines')
                return stripBlankLines();
            if (name === 'insertRule' && value)
                return insertHtml('<hr ' + value + '>');
            execCommand(kCommandNames[name], value);
        },
        table(name) {
            const cell = caretCell();
            if (!cell)
                return;
            tableCommands[name](gridOf(cell.closest('table')), cell);
        },
        setTableAttributes: setTableAttributes,
        setCellAttributes: setCellAttributes,
        setPictureAttributes: setPictureAttributes,
        replacePictureSource: replacePictureSource,
        setCharset: setCharset,
        pictures() {
            return Array.from(document.images).map(img => ({
                src: img.getAttribute('src') || '', width: img.width, height: img.height,
                alt: img.getAttribute('alt') || '', align: img.getAttribute('align') || '',
                title: img.getAttribute('title') || '', border: numberAttribute(img, 'border'),
                hspace: numberAttribute(img, 'hspace'), vspace: numberAttribute(img, 'vspace'),
            }));
        },
        selectPicture(index) {
            const img = document.images[index];
            if (!img)
                return false;
            selectPicture(img);
            img.scrollIntoView({block: 'nearest'});
            return true;
        },
        bodyAttribute(name) {
            return document.body ? document.body.getAttribute(name) || '' : '';
        },
        setBodyAttribute(name, value) {
            if (document.body)
                setOrRemove(document.body, name, value);
        },
        undo: undo,
        redo: redo,
        setMarks: setMarks,
        printSource(headingHtml) {
            const copy = document.documentElement.cloneNode(true);
            const heading = new DOMParser().parseFromString(headingHtml, 'text/html').body;
            const body = copy.querySelector('body') || copy;
            const first = body.firstChild;
            for (const node of Array.from(heading.childNodes))
                body.insertBefore(document.importNode(node, true), first);
            const doctype = document.doctype ? '<!DOCTYPE ' + document.doctype.name + '>' : '';
            return doctype + copy.outerHTML;
        },
    };

    // What changes the document; in browse mode none of it runs.
    const kEdits = new Set(['insertHtml', 'insertTable', 'insertText', 'table', 'setTableAttributes', 'setCellAttributes',
                            'setPictureAttributes', 'replacePictureSource', 'setBodyAttribute', 'setCharset', 'undo',
                            'redo']);

    // Runs one command of the program as one undo step and answers with the mirror.
    qvn.call = function (name, args) {
        let result = null;
        if (readOnly && (kEdits.has(name) || (name === 'exec' && args[0] !== 'selectAll')))
            return qvn.mirror(null);
        collectStray();
        openTyping = null;
        const before = savedSelection();
        inCommand = true;
        try {
            result = ops[name].apply(null, args || []);
        } catch (e) {
            result = {error: String(e)};
        } finally {
            inCommand = false;
        }
        keep(observer.takeRecords(), before, name);
        openTyping = null;
        return qvn.mirror(result === undefined ? null : result);
    };

    qvn.mirror = function (result) {
        const mirror = {version: version, result: result === undefined ? null : result};
        if (version !== sentVersion) {
            const walk = walkText(null, null);
            mirror.source = source();
            mirror.text = walk.text;
            mirror.title = document.title;
            mirror.charset = declaredCharset();
            sentVersion = version;
        }
        mirror.selection = selectionState();
        mirror.picture = pictureState();
        mirror.table = tableState();
        mirror.enabled = enabledCommands();
        mirror.canUndo = !readOnly && undoSteps.length > 0;
        mirror.canRedo = !readOnly && redoSteps.length > 0;
        mirror.marks = markRects();
        return mirror;
    };

    // Only what moves on the screen: the marks and the picture frame.
    qvn.rects = function () {
        const img = selectedPicture();
        return {marks: markRects(), picture: img ? rectOf(img.getBoundingClientRect()) : null};
    };
})();
